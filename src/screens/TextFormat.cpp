#include "screens/TextFormat.h"

#include <cctype>
#include <cmath>
#include <string>

#include "engine/Debug.h"

std::string TextFormat::Fallback(std::string_view pattern, const std::vector<std::string>& args) {
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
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
        size_t n = 0, index = 0;
        while (n < field.size() && std::isdigit(static_cast<unsigned char>(field[n])))
            index = index * 10 + static_cast<size_t>(field[n++] - '0');
        if (n > 0 && index < args.size()) out += args[index];
        i = close;
    }
    engine::Debug::LogWarning("the text format lacks an argument" + std::string(pattern));
    return out;
}

std::string TextFormat::Number(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) return "0";
    return fmt::format("{:.7G}", static_cast<double>(value));
}

std::string TextFormat::Percent(float fraction) {
    return fmt::format("{}%", static_cast<long>(std::lround(static_cast<double>(fraction) * 100.0)));
}
