/*
 * Cuts each arriving chunk at its line ends, growing one partial line across calls until it joins
 * the queue that Next drains, or skipping to the line's end once it outgrows the limit.
 */
#include "driver/LineBuffer.h"

namespace driver {

void LineBuffer::Append(std::string_view bytes) {
    while (!bytes.empty()) {
        const size_t end = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, end);
        if (skipping_) {
            // The rest of a line already reported as too long.
        } else if (partial_.size() + piece.size() > maxLine_) {
            // Swapping with a temporary releases the memory, which clear need not do.
            std::string().swap(partial_);
            ready_.push_back({"", true});
            ++readyBytes_;
            skipping_ = true;
        } else {
            partial_.append(piece);
        }
        if (end == std::string_view::npos) return;
        EndLine();
        bytes.remove_prefix(end + 1);
    }
}

void LineBuffer::EndLine() {
    if (skipping_) {
        skipping_ = false;
        return;
    }
    std::string text = std::move(partial_);
    // A moved-from string has unspecified content, so it is emptied before reuse.
    partial_.clear();
    if (!text.empty() && text.back() == '\r') text.pop_back();
    // Next subtracts the same amount: "ab" adds 3 here and takes 3 off later.
    readyBytes_ += text.size() + 1;
    ready_.push_back({std::move(text), false});
}

void LineBuffer::Finish() {
    if (skipping_ || !partial_.empty()) EndLine();
}

std::optional<LineBuffer::Line> LineBuffer::Next() {
    if (ready_.empty()) return std::nullopt;
    Line line = std::move(ready_.front());
    ready_.pop_front();
    readyBytes_ -= line.text.size() + 1;
    return line;
}

std::optional<LineBuffer::Line> LineBuffer::Rest() {
    Finish();
    return Next();
}

} // namespace driver
