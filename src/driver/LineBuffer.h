#pragma once
// Splits a byte stream into lines, keeping a bounded amount: a line longer than the
// limit is dropped whole and reported once, so bad input cannot grow memory.

#include <optional>
#include <string>
#include <string_view>

namespace driver {

class LineBuffer {
public:
    explicit LineBuffer(size_t maxLine) : maxLine_(maxLine) {}

    struct Line {
        std::string text;
        bool tooLong = false; ///< the line was dropped; text is empty
    };

    void Append(std::string_view bytes) { data_.append(bytes); }
    /// The next complete line (without its end, a trailing CR removed), if any.
    std::optional<Line> Next();
    /// What is left when the stream ends: a last line without a line end.
    std::optional<Line> Rest();
    bool empty() const { return data_.empty() && !skipping_; }

private:
    std::string data_;
    size_t maxLine_;
    bool skipping_ = false; // inside a line that was too long, until its end
};

} // namespace driver
