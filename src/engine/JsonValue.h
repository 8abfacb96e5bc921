#pragma once
// Reading untrusted JSON (designer files, bundles, deployment settings) safely: a parse
// that refuses deep nesting before anything recursive (building, dumping) walks it, a
// short description of a value for error lines, and whole-number reads that never
// convert an out-of-range number (the JSON library's own int conversion of 1e30 or of a
// fraction is undefined behaviour).

#include <cmath>
#include <exception>
#include <limits>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

/// Deepest nesting of arrays and objects accepted in a designer or settings file. The
/// packaged files nest about a dozen levels; the limit keeps every recursive walk of a
/// parsed value (object trees, dumps, the value's own copy) far from the stack's end.
inline constexpr int kMaxJsonDepth = 256;

/// Whether arrays and objects nest deeper than limit anywhere in a JSON text, read
/// without parsing it (brackets inside strings do not count): a guard for readers that
/// must refuse hostile depth before any recursive copy or dump sees the value.
inline bool NestedDeeperThan(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

/// Parses the text into out, refusing nesting deeper than maxDepth. False with the
/// reason in error (the library's message, or the depth) when the text is refused;
/// out is then null.
inline bool ParseJsonLimited(std::string_view text, nlohmann::json& out, std::string& error,
                             int maxDepth = kMaxJsonDepth) {
    struct TooDeep : std::exception {};
    // The library's parser is not recursive itself; its callback sees each container's
    // depth (0 for the outermost) as it opens, before anything is built below it.
    auto check = [maxDepth](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
        if ((event == nlohmann::json::parse_event_t::object_start ||
             event == nlohmann::json::parse_event_t::array_start) &&
            depth >= maxDepth)
            throw TooDeep();
        return true;
    };
    try {
        out = nlohmann::json::parse(text.begin(), text.end(), check);
        return true;
    } catch (const TooDeep&) {
        error = "nested deeper than " + std::to_string(maxDepth) + " levels";
    } catch (const std::exception& e) {
        error = e.what();
    }
    out = nullptr;
    return false;
}

/// An untrusted value as an error line shows it: a number, boolean or null as its JSON
/// text, a string quoted and cut after 40 bytes, an array or object by its kind only.
inline std::string JsonBrief(const nlohmann::json& value) {
    if (value.is_array()) return "an array";
    if (value.is_object()) return "an object";
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        if (text.size() <= 40) return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return nlohmann::json(text.substr(0, 40))
                   .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
               "...";
    }
    return value.dump();
}

/// The member `key` of `obj` as an int: a whole number (written with or without a
/// fraction part) that an int can hold, else `fallback`.
inline int JsonInt(const nlohmann::json& obj, const char* key, int fallback) {
    if (!obj.is_object()) return fallback;
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    if (it->is_number_integer()) {
        auto v = it->get<long long>();
        if (it->is_number_unsigned() &&
            it->get<unsigned long long>() > static_cast<unsigned long long>(std::numeric_limits<int>::max()))
            return fallback;
        return v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()
                   ? fallback
                   : static_cast<int>(v);
    }
    if (it->is_number_float()) {
        double d = it->get<double>();
        if (!std::isfinite(d) || d != std::floor(d) || d < std::numeric_limits<int>::min() ||
            d > std::numeric_limits<int>::max())
            return fallback;
        return static_cast<int>(d);
    }
    return fallback;
}

} // namespace engine
