#pragma once
// Line breaking for text labels, by the Unicode line breaking rules: where a line may
// end (between two ideographs, after a space, never before a closing mark such as
// "。" or after an opening one such as "（"), and the greedy fill of lines up to a
// width. The fill knows nothing of fonts or renderers: the caller passes the width of
// a piece of text. Where the lines may break comes from BreakOpportunities, which each
// build supplies from a library made for it (LineBreakUnibreak.cpp on the desktop).

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace frontend {

struct LineBreakAt {
    /// Byte offset in the text where the next line would start.
    size_t offset = 0;
    /// A forced break (a line feed, or the end of the text).
    bool mandatory = false;
};

/// Every place the UTF-8 text may break, in order, ending with the end of the text
/// (mandatory). Empty for an empty text.
std::vector<LineBreakAt> BreakOpportunities(std::string_view utf8);

/// Width of a piece of text in the caller's units (pixels).
using TextWidth = std::function<int(std::string_view)>;

/// The text cut into lines no wider than maxWidth where it may break, filled greedily;
/// a piece with no break that is wider on its own is cut between characters. Line
/// feeds end lines and are not kept, nor the spaces a line ends with. maxWidth 0 or
/// less cuts only at line feeds.
std::vector<std::string> WrapLines(std::string_view utf8, int maxWidth, const TextWidth& width);

} // namespace frontend
