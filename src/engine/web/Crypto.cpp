// The browser's cipher: DES-CBC and Base64 through crypto-js, which the page bundles
// as DragonsLibs.CryptoJS (web/lib). The stored text is byte for byte the desktop's.
// The padding is checked here rather than by the library, which would strip any last
// byte's worth without looking; Base64 is checked here too, as the library decodes
// any text without complaint.

#include "engine/Crypto.h"

#include <emscripten.h>

#include <cstdint>
#include <cstdlib>

#include "engine/CryptoPadding.h"

namespace engine {
namespace {

// clang-format off
// Runs DES-CBC over whole blocks without padding; the output has the input's size.
EM_JS(void, dragons_des_cbc,
      (int encrypt, const void* input, int size, const void* key, const void* iv, void* out), {
          const C = DragonsLibs.CryptoJS;
          const words = function(ptr, n) {
              return C.lib.WordArray.create(HEAPU8.slice(ptr, ptr + n));
          };
          const options = {iv : words(iv, 8), mode : C.mode.CBC, padding : C.pad.NoPadding};
          const result = encrypt ? C.DES.encrypt(words(input, size), words(key, 8), options).ciphertext
                                 : C.DES.decrypt({ciphertext : words(input, size)}, words(key, 8), options);
          for (let i = 0; i < size; ++i)
              HEAPU8[out + i] = (result.words[i >>> 2] >>> (24 - (i % 4) * 8)) & 0xff;
      });

// Standard Base64 of the bytes, malloc'd (the caller frees it).
EM_JS(char*, dragons_base64_encode, (const void* input, int size), {
    const C = DragonsLibs.CryptoJS;
    const text = C.enc.Base64.stringify(C.lib.WordArray.create(HEAPU8.slice(input, input + size)));
    const bytes = lengthBytesUTF8(text) + 1;
    const out = _malloc(bytes);
    stringToUTF8(text, out, bytes);
    return out;
});

// Decodes checked Base64 into out, which has room for the decoded size.
EM_JS(void, dragons_base64_decode, (const char* text, void* out, int size), {
    const result = DragonsLibs.CryptoJS.enc.Base64.parse(UTF8ToString(text));
    for (let i = 0; i < size; ++i)
        HEAPU8[out + i] = (result.words[i >>> 2] >>> (24 - (i % 4) * 8)) & 0xff;
});
// clang-format on

CryptoResult Fail(std::string error) {
    CryptoResult r;
    r.error = std::move(error);
    return r;
}

std::string CheckSizes(std::string_view key, std::string_view iv) {
    if (key.size() != Crypto::DesKeySize)
        return "the DES key must be 8 bytes, not " + std::to_string(key.size());
    if (iv.size() != Crypto::DesBlockSize)
        return "the DES initialisation vector must be 8 bytes, not " + std::to_string(iv.size());
    return {};
}

bool IsBase64Letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

} // namespace

CryptoResult Crypto::DesCbcEncrypt(std::string_view plain, std::string_view key, std::string_view iv) {
    if (auto error = CheckSizes(key, iv); !error.empty()) return Fail(std::move(error));
    const std::string buffer = Pkcs7Pad(plain, DesBlockSize);
    CryptoResult r;
    r.data.resize(buffer.size());
    dragons_des_cbc(1, buffer.data(), static_cast<int>(buffer.size()), key.data(), iv.data(), r.data.data());
    r.ok = true;
    return r;
}

CryptoResult Crypto::DesCbcDecrypt(std::string_view cipher, std::string_view key, std::string_view iv) {
    if (auto error = CheckSizes(key, iv); !error.empty()) return Fail(std::move(error));
    if (cipher.empty() || cipher.size() % DesBlockSize != 0)
        return Fail("the ciphertext length " + std::to_string(cipher.size()) +
                    " is not a whole number of DES blocks");
    std::string plain(cipher.size(), '\0');
    dragons_des_cbc(0, cipher.data(), static_cast<int>(cipher.size()), key.data(), iv.data(), plain.data());
    if (!Pkcs7Unpad(plain, DesBlockSize)) return Fail("the PKCS#7 padding is invalid");
    CryptoResult r;
    r.ok = true;
    r.data = std::move(plain);
    return r;
}

std::string Crypto::Base64Encode(std::string_view bytes) {
    if (bytes.empty()) return {};
    char* text = dragons_base64_encode(bytes.data(), static_cast<int>(bytes.size()));
    std::string out = text;
    std::free(text);
    return out;
}

CryptoResult Crypto::Base64Decode(std::string_view text) {
    // Whitespace is skipped; every other character must be of the alphabet, with at
    // most two "=" closing the last group of four.
    std::string clean;
    clean.reserve(text.size());
    std::size_t padding = 0;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') continue;
        if (c == '=') {
            ++padding;
        } else if (!IsBase64Letter(c) || padding > 0) {
            return Fail("the text is not valid Base64");
        }
        clean.push_back(c);
    }
    if (padding > 2) return Fail("the text is not valid Base64");
    if (clean.size() % 4 != 0) return Fail("the Base64 text ends in an incomplete group");
    CryptoResult r;
    r.data.resize(clean.size() / 4 * 3 - padding);
    if (!r.data.empty()) dragons_base64_decode(clean.c_str(), r.data.data(), static_cast<int>(r.data.size()));
    r.ok = true;
    return r;
}

} // namespace engine
