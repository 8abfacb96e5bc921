#pragma once
// The screens' "{0}" texts and their numbers: a format with a missing argument shows
// the text without it (and writes one warning line) instead of failing, and gold and
// prices read as the general format with seven significant digits.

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

    /// General numeric format with at most seven significant digits: 1234567 ->
    /// "1234567", 2.5 -> "2.5", 12345678 -> "1.234568E+07".
    static std::string Number(float value);
    /// A fraction as a whole-number percentage: 0.456 -> "46%".
    static std::string Percent(float fraction);

private:
    static std::string Fallback(std::string_view pattern, const std::vector<std::string>& args);
};
