// The page's driver is a function of the page itself and needs no secret; the port
// transport, the only user of the token, has no socket to listen on in a browser. So
// no token is ever made here and none is ever accepted.

#include "driver/DriveToken.h"

namespace driver {

std::optional<std::string> NewToken(std::string& error) {
    error = "port sessions are not available in the browser";
    return std::nullopt;
}

bool WriteTokenFile(const std::string&, const std::string&, std::string& error) {
    error = "port sessions are not available in the browser";
    return false;
}

bool TokensEqual(std::string_view, std::string_view) {
    return false;
}

} // namespace driver
