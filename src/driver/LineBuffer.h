#pragma once
// Splits a byte stream into lines, keeping a bounded amount: a line longer than the
// limit is dropped whole as its bytes arrive and reported once, so a stream without
// line ends cannot grow memory. Complete lines wait in order until taken; the owner
// bounds how much it lets wait (`buffered`).

#include <deque>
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

    void Append(std::string_view bytes);
    /// The stream ended: a last line without a line end counts as a line.
    void Finish();
    /// The next complete line (without its end, a trailing CR removed), if any.
    std::optional<Line> Next();
    /// What is left when the stream ends: Finish, then the next line.
    std::optional<Line> Rest();
    bool empty() const { return ready_.empty() && partial_.empty() && !skipping_; }
    /// Bytes held, each waiting line counted with its line end: the waiting lines and
    /// the line being read.
    size_t buffered() const { return readyBytes_ + partial_.size(); }

private:
    void EndLine();

    size_t maxLine_;
    std::deque<Line> ready_;
    size_t readyBytes_ = 0;
    std::string partial_;   // the line being read, without a line end yet
    bool skipping_ = false; // inside a line that was too long, until its end
};

} // namespace driver
