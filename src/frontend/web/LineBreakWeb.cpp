// The browser's break finder: the line breaking rules of the linebreak package, which
// the page's program bundles (web/lib/linebreaks.js).

#include <string>

#include "frontend/LineBreak.h"

extern "C" {
/// Fills out with the byte offsets after which the UTF-8 text may break, negated for a
/// forced break; returns how many it wrote (at most capacity). WebFrontend.js.
int web_line_breaks(const char* text, int* out, int capacity);
}

namespace frontend {

std::vector<LineBreakAt> BreakOpportunities(std::string_view utf8) {
    std::vector<LineBreakAt> out;
    if (utf8.empty()) return out;
    const std::string text(utf8); // the browser reads up to a terminating zero
    std::vector<int> at(text.size() + 1);
    const int n = web_line_breaks(text.c_str(), at.data(), static_cast<int>(at.size()));
    for (int i = 0; i < n; ++i) {
        const int offset = at[static_cast<size_t>(i)];
        if (offset == 0 || static_cast<size_t>(offset < 0 ? -offset : offset) > text.size()) continue;
        out.push_back({static_cast<size_t>(offset < 0 ? -offset : offset), offset < 0});
    }
    if (out.empty() || out.back().offset != utf8.size()) out.push_back({utf8.size(), true});
    out.back().mandatory = true;
    return out;
}

} // namespace frontend
