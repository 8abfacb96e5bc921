#pragma once
// Whole-number reads from designer JSON that never convert an out-of-range number: the
// JSON library's own int conversion of 1e30 or of a fraction is undefined behaviour.

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace engine {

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
