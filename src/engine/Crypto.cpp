/*
 * Runs DES-CBC and Base64 through nettle and reports bad input as a CryptoResult with an error
 * text, so callers must test ok before they use data. Both DES directions start in PrepareDes,
 * which checks the sizes and fills the key schedule. Encryption then pads before the cipher runs,
 * and decryption strips the padding after it.
 */
#include "engine/Crypto.h"

#include <nettle/base64.h>
#include <nettle/cbc.h>
#include <nettle/des.h>

#include <cstdint>

#include "engine/CryptoPadding.h"

namespace engine {

namespace {

CryptoResult Fail(std::string error) {
    CryptoResult r;
    r.error = std::move(error);
    return r;
}

const uint8_t* Bytes(std::string_view s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}
uint8_t* Bytes(std::string& s) {
    return reinterpret_cast<uint8_t*>(s.data());
}

/// Checks the sizes and builds a fresh key schedule; returns an error text or empty.
std::string PrepareDes(des_ctx& ctx, std::string_view key, std::string_view iv) {
    if (key.size() != Crypto::DesKeySize)
        return "the DES key must be 8 bytes, not " + std::to_string(key.size());
    if (iv.size() != Crypto::DesBlockSize)
        return "the DES initialisation vector must be 8 bytes, not " + std::to_string(iv.size());
    // nettle returns 0 for a weak key; such a key is refused here, not used.
    if (des_set_key(&ctx, Bytes(key)) == 0) return "the DES key is weak";
    return {};
}

} // namespace

CryptoResult Crypto::DesCbcEncrypt(std::string_view plain, std::string_view key, std::string_view iv) {
    des_ctx ctx;
    if (auto error = PrepareDes(ctx, key, iv); !error.empty()) return Fail(std::move(error));

    // cbc_encrypt needs whole blocks: 5 bytes gain three bytes of value 3, while 8 bytes gain
    // eight of value 8 and become 16.
    const std::string buffer = Pkcs7Pad(plain, DesBlockSize);

    // The CBC call overwrites its vector with the last cipher block, so it works on a copy and
    // leaves the caller's iv as it was.
    uint8_t chain[DES_BLOCK_SIZE];
    std::copy(Bytes(iv), Bytes(iv) + DES_BLOCK_SIZE, chain);
    CryptoResult r;
    r.data.resize(buffer.size());
    cbc_encrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(des_encrypt), DES_BLOCK_SIZE, chain,
                buffer.size(), Bytes(r.data), Bytes(buffer));
    r.ok = true;
    return r;
}

CryptoResult Crypto::DesCbcDecrypt(std::string_view cipher, std::string_view key, std::string_view iv) {
    des_ctx ctx;
    if (auto error = PrepareDes(ctx, key, iv); !error.empty()) return Fail(std::move(error));
    // Empty input fails too, because even an empty plaintext is enciphered to one padding block.
    if (cipher.empty() || cipher.size() % DesBlockSize != 0)
        return Fail("the ciphertext length " + std::to_string(cipher.size()) +
                    " is not a whole number of DES blocks");

    uint8_t chain[DES_BLOCK_SIZE];
    std::copy(Bytes(iv), Bytes(iv) + DES_BLOCK_SIZE, chain);
    std::string plain(cipher.size(), '\0');
    cbc_decrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(des_decrypt), DES_BLOCK_SIZE, chain,
                cipher.size(), Bytes(plain), Bytes(cipher));

    // A wrong key mostly shows up here, but not surely: garbage that happens to end in a byte of
    // value 1 passes as padding.
    if (!Pkcs7Unpad(plain, DesBlockSize)) return Fail("the PKCS#7 padding is invalid");

    CryptoResult r;
    r.ok = true;
    r.data = std::move(plain);
    return r;
}

std::string Crypto::Base64Encode(std::string_view bytes) {
    // Four characters for each group of three bytes begun, with no terminator: 4 bytes give 8
    // characters.
    std::string text(BASE64_ENCODE_RAW_LENGTH(bytes.size()), '\0');
    base64_encode_raw(text.data(), bytes.size(), Bytes(bytes));
    return text;
}

CryptoResult Crypto::Base64Decode(std::string_view text) {
    base64_decode_ctx ctx;
    base64_decode_init(&ctx);
    CryptoResult r;
    // This is an upper bound: "QQ==" reserves 3 bytes but decodes to one. The update stores the
    // real count in length, and the resize at the end cuts data to it.
    r.data.resize(BASE64_DECODE_LENGTH(text.size()));
    std::size_t length = r.data.size();
    if (!base64_decode_update(&ctx, &length, Bytes(r.data), text.size(), text.data()))
        return Fail("the text is not valid Base64");
    if (!base64_decode_final(&ctx)) return Fail("the Base64 text ends in an incomplete group");
    r.data.resize(length);
    r.ok = true;
    return r;
}

} // namespace engine
