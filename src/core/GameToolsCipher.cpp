// The save cipher of GameTools: each call builds its own DES transform and keeps no
// state, so a damaged text never affects the next call.
#include "core/ConstValue.h"
#include "core/GameTools.h"
#include "engine/Crypto.h"

namespace {

std::string Failed(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return {};
}

} // namespace

std::string GameTools::Encrypt(const std::string& str, std::string* error) {
    auto cipher = engine::Crypto::DesCbcEncrypt(str, ConstValue::StrKey(), ConstValue::StrIV());
    if (!cipher.ok) return Failed(error, cipher.error);
    return engine::Crypto::Base64Encode(cipher.data);
}

std::string GameTools::Decrypt(const std::string& str, std::string* error) {
    auto bytes = engine::Crypto::Base64Decode(str);
    if (!bytes.ok) return Failed(error, bytes.error);
    auto plain = engine::Crypto::DesCbcDecrypt(bytes.data, ConstValue::StrKey(), ConstValue::StrIV());
    if (!plain.ok) return Failed(error, plain.error);
    return plain.data;
}
