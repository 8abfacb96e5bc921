#pragma once
// Byte-level crypto and text helpers of the runtime: DES in CBC mode with PKCS#7
// padding, standard Base64, and the UTF-8 byte-order mark. Every call builds its own
// cipher state and keeps none, so calls are independent of one another.

#include <string>
#include <string_view>

namespace engine {

/// Outcome of a crypto step: the produced bytes, or an error description.
struct CryptoResult {
    bool ok = false;
    std::string data;  ///< produced bytes when ok
    std::string error; ///< what went wrong when not ok
};

class Crypto {
public:
    static constexpr std::size_t DesKeySize = 8;
    static constexpr std::size_t DesBlockSize = 8;

    // ---- DES-CBC with PKCS#7 padding ----

    /// Enciphers plain bytes; key and iv must be exactly 8 bytes each. The result is
    /// always a whole number of 8-byte blocks (a full padding block when the input is
    /// already aligned).
    static CryptoResult DesCbcEncrypt(std::string_view plain, std::string_view key, std::string_view iv);

    /// Deciphers and removes the padding; fails on a length that is not a whole number
    /// of blocks or on padding that is not valid PKCS#7.
    static CryptoResult DesCbcDecrypt(std::string_view cipher, std::string_view key, std::string_view iv);

    // ---- Base64 (standard alphabet, "=" padding, no line breaks) ----

    static std::string Base64Encode(std::string_view bytes);

    /// Decodes standard Base64; whitespace is skipped (a hand-edited file may end in a
    /// line break); fails on other characters outside the alphabet or an incomplete
    /// final group.
    static CryptoResult Base64Decode(std::string_view text);

    // ---- UTF-8 byte-order mark ----

    static constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

    /// The text without a leading byte-order mark, if it has one.
    static std::string_view StripUtf8Bom(std::string_view text) {
        if (text.starts_with(Utf8Bom)) text.remove_prefix(Utf8Bom.size());
        return text;
    }

    /// The byte-order mark followed by the text.
    static std::string WithUtf8Bom(std::string_view text) {
        std::string out;
        out.reserve(Utf8Bom.size() + text.size());
        out.append(Utf8Bom);
        out.append(text);
        return out;
    }
};

} // namespace engine
