#pragma once
// The screens' "{0}" texts and their numbers: a format with a missing argument shows
// the text without it (and writes one warning line) instead of failing, and gold and
// prices read the same short way on every screen.

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

class TextFormat {
public:
    /// The pattern with "{N}" / "{N:spec}" filled from the arguments. A placeholder
    /// without its argument (or a broken pattern) drops that placeholder and writes the
    /// warning "the text format lacks an argument" followed by the pattern.
    template <class... Args>
    static std::string Format(std::string_view pattern, const Args&... args) {
        try {
            return fmt::vformat(pattern, fmt::make_format_args(args...));
        } catch (const fmt::format_error&) {
            return Fallback(pattern, {fmt::format("{}", args)...});
        }
    }

    /// Gold and prices as the player reads them: to a tenth at most, without a trailing
    /// ".0", and from 10,000 on in thousands (K) and then millions (M): 68.30003 ->
    /// "68.3", 120 -> "120", 12345 -> "12.3K", 2500000 -> "2.5M". The stored value is
    /// not touched.
    static std::string Gold(double value);
    /// Gold below this many is shown whole, at or above it in K or M.
    static constexpr double kThousandsFrom = 10000;
    /// A fraction as a whole-number percentage: 0.456 -> "46%".
    static std::string Percent(float fraction);

private:
    static std::string Fallback(std::string_view pattern, const std::vector<std::string>& args);
};
