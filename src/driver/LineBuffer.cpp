#include "driver/LineBuffer.h"

namespace driver {

std::optional<LineBuffer::Line> LineBuffer::Next() {
    for (;;) {
        size_t end = data_.find('\n');
        if (end == std::string::npos) {
            if (data_.size() > maxLine_) {
                // Drop what came so far; the rest of the line is dropped as it arrives.
                data_.clear();
                if (!skipping_) {
                    skipping_ = true;
                    return Line{"", true};
                }
            }
            return std::nullopt;
        }
        std::string text = data_.substr(0, end);
        data_.erase(0, end + 1);
        if (skipping_) {
            skipping_ = false;
            continue;
        }
        if (text.size() > maxLine_) return Line{"", true};
        if (!text.empty() && text.back() == '\r') text.pop_back();
        return Line{std::move(text), false};
    }
}

std::optional<LineBuffer::Line> LineBuffer::Rest() {
    if (auto line = Next()) return line;
    if (skipping_) {
        skipping_ = false;
        data_.clear();
        return std::nullopt;
    }
    if (data_.empty()) return std::nullopt;
    std::string text = std::move(data_);
    data_.clear();
    if (!text.empty() && text.back() == '\r') text.pop_back();
    return Line{std::move(text), false};
}

} // namespace driver
