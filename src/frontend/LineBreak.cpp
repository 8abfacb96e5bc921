#include "frontend/LineBreak.h"

namespace frontend {

namespace {

bool IsLineFeed(char c) {
    return c == '\n' || c == '\r';
}

/// The piece without the line feeds and spaces it ends with: what a line shows.
std::string_view Shown(std::string_view piece) {
    size_t n = piece.size();
    while (n > 0 && IsLineFeed(piece[n - 1]))
        --n;
    while (n > 0 && (piece[n - 1] == ' ' || piece[n - 1] == '\t'))
        --n;
    return piece.substr(0, n);
}

/// Length of the UTF-8 character starting at text[i] (1 for a stray byte).
size_t CharLength(std::string_view text, size_t i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    size_t end = i + 1;
    while (end < text.size() && end < i + n && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        ++end;
    return end - i;
}

} // namespace

std::vector<std::string> WrapLines(std::string_view utf8, int maxWidth, const TextWidth& width) {
    std::vector<std::string> lines;
    const std::vector<LineBreakAt> breaks = BreakOpportunities(utf8);
    size_t start = 0; // where the current line starts
    size_t fits = 0;  // the last break that still fits on it (0: none yet)
    auto endLine = [&](size_t at) {
        lines.emplace_back(Shown(utf8.substr(start, at - start)));
        start = at;
        fits = 0;
    };
    for (size_t b = 0; b < breaks.size(); ++b) {
        const LineBreakAt& at = breaks[b];
        bool over = maxWidth > 0 && width(Shown(utf8.substr(start, at.offset - start))) > maxWidth;
        if (over && fits > start) {
            // The piece goes to the next line; look at this break again from there.
            endLine(fits);
            --b;
            continue;
        }
        if (over) {
            // One piece wider than the line: cut it between characters, at least one a line.
            while (start < at.offset) {
                size_t end = start + CharLength(utf8, start);
                for (size_t next = end; next < at.offset; next += CharLength(utf8, next)) {
                    size_t after = next + CharLength(utf8, next);
                    if (width(Shown(utf8.substr(start, after - start))) > maxWidth) break;
                    end = after;
                }
                if (end >= at.offset) break; // the rest fits: it goes on with the next pieces
                endLine(end);
            }
        }
        if (at.mandatory)
            endLine(at.offset);
        else
            fits = at.offset;
    }
    return lines;
}

} // namespace frontend
