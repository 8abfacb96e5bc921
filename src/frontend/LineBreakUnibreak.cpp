// The desktop's break finder: libunibreak's implementation of the line breaking rules.

#include <linebreak.h>

#include <mutex>

#include "frontend/LineBreak.h"

namespace frontend {

std::vector<LineBreakAt> BreakOpportunities(std::string_view utf8) {
    std::vector<LineBreakAt> out;
    if (utf8.empty()) return out;
    // The library's tables are built once per process and only read afterwards.
    static std::once_flag tables;
    std::call_once(tables, init_linebreak);
    std::vector<char> brks(utf8.size());
    // "zh": the game's texts are Simplified Chinese, whose quotes pair as Chinese ones.
    set_linebreaks_utf8(reinterpret_cast<const utf8_t*>(utf8.data()), utf8.size(), "zh", brks.data());
    // brks[i] tells whether a line may end after byte i.
    for (size_t i = 0; i < brks.size(); ++i) {
        if (brks[i] == LINEBREAK_MUSTBREAK || brks[i] == LINEBREAK_ALLOWBREAK)
            out.push_back({i + 1, brks[i] == LINEBREAK_MUSTBREAK});
    }
    if (out.empty() || out.back().offset != utf8.size()) out.push_back({utf8.size(), true});
    out.back().mandatory = true;
    return out;
}

} // namespace frontend
