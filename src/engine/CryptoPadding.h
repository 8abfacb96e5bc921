#pragma once
// PKCS#7 padding of whole-block ciphers, the same for every platform's cipher.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

/// The bytes followed by 1..block bytes each holding the padding's length.
inline std::string Pkcs7Pad(std::string_view bytes, std::size_t block) {
    const std::size_t pad = block - bytes.size() % block; // never 0: an aligned input gets a full block
    std::string out(bytes);
    out.append(pad, static_cast<char>(pad));
    return out;
}

/// Removes valid padding; false (data untouched) when the last bytes are not padding.
inline bool Pkcs7Unpad(std::string& data, std::size_t block) {
    if (data.empty()) return false;
    const auto pad = static_cast<unsigned char>(data.back());
    if (pad == 0 || pad > block || pad > data.size()) return false;
    for (std::size_t i = data.size() - pad; i < data.size(); ++i)
        if (static_cast<unsigned char>(data[i]) != pad) return false;
    data.resize(data.size() - pad);
    return true;
}

} // namespace engine
