// The preference store's whole numbers, kept as texts on every platform (the float
// conversions are the platform file's: the web's C++ library has none for floats).

#include <charconv>
#include <string>

#include "engine/PlayerPrefs.h"

namespace engine {

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
    const std::string text = GetString(key);
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty() ? value : defaultValue;
}

bool PlayerPrefs::SetInt(std::string_view key, int value) {
    return SetString(key, std::to_string(value));
}

} // namespace engine
