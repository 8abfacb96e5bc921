#pragma once
// What WebRequest shares with the transport that carries its requests (libcurl's
// multi interface on the desktop, the browser's fetch on the web): each transport
// implements the request's sending, stepping, completion and teardown.

#include <string>
#include <string_view>

namespace engine {

/// Makes the current world step the requests in flight in its input phase.
void EnsureRequestPump();
/// Whether s starts with the lower-case prefix, ignoring the case of s.
bool UrlStartsWith(const std::string& s, std::string_view prefix);
/// RFC 3986 percent-encoding; `keep` lists further characters left as they are.
std::string PercentEncode(std::string_view text, std::string_view keep);

} // namespace engine
