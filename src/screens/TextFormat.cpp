/*
 * Turns numbers into short display text and rebuilds a formatted text by hand when fmt rejects its
 * pattern. Format in the header calls Fallback only after a format_error, with each argument
 * already turned into a string.
 */
#include "screens/TextFormat.h"

#include <cctype>
#include <cmath>
#include <string>

#include "engine/Debug.h"

std::string TextFormat::Fallback(std::string_view pattern, const std::vector<std::string>& args) {
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        // A doubled brace is an escape and yields one brace.
        if ((c == '{' || c == '}') && i + 1 < pattern.size() && pattern[i + 1] == c) {
            out += c;
            ++i;
            continue;
        }
        if (c != '{') {
            out += c;
            continue;
        }
        size_t close = pattern.find('}', i);
        if (close == std::string_view::npos) break; // an unclosed brace ends the text
        std::string_view field = pattern.substr(i + 1, close - i - 1);
        // Only the leading digits count and a spec is ignored: "{0:.2f}" inserts argument 0 as it
        // stands. With the single argument "5", "{0}/{1}" becomes "5/".
        size_t n = 0, index = 0;
        while (n < field.size() && std::isdigit(static_cast<unsigned char>(field[n])))
            index = index * 10 + static_cast<size_t>(field[n++] - '0');
        if (n > 0 && index < args.size()) out += args[index];
        i = close;
    }
    engine::Debug::LogWarning("the text format lacks an argument" + std::string(pattern));
    return out;
}

std::string TextFormat::Gold(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // To a tenth first, so a value that rounds up to the next unit is shown in it
    // (9999.96 reads "10K", not "10000").
    auto tenths = [](double v) { return std::round(v * 10) / 10; };
    const double size = std::fabs(value);
    double shown = tenths(size);
    const char* unit = "";
    if (shown >= kThousandsFrom) {
        shown = tenths(size / 1e3);
        unit = "K";
        if (shown >= 1e3) {
            // Rounded again from the full size, not from the rounded thousands: 999960 gives
            // 1000.0 thousands, so it reads "1M".
            shown = tenths(size / 1e6);
            unit = "M";
        }
    }
    // Catches small negatives too: -0.04 reads "0", not "-0".
    if (shown == 0) return "0";
    std::string text = fmt::format("{:.1f}", shown);
    if (text.ends_with(".0")) text.resize(text.size() - 2);
    return (value < 0 ? "-" : "") + text + unit;
}

std::string TextFormat::Percent(float fraction) {
    // Halves round away from zero: 0.125 gives "13%".
    return fmt::format("{}%", static_cast<long>(std::lround(static_cast<double>(fraction) * 100.0)));
}
