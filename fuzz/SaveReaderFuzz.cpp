// libFuzzer target: the save reader. The first byte picks the layer the rest enters
// at: the save file's bytes (byte-order mark, Base64, DES, JSON, members), or the
// JSON text itself, enciphered here so the parser and the member checks see shapes
// a random ciphertext never deciphers to. Whatever reads back must be a record that
// writes and reads back unchanged; nothing may crash or reach a sanitizer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Crypto.h"
#include "engine/Debug.h"
#include "engine/World.h"
#include "player/JsonTools.h"
#include "player/UserData.h"

namespace {

void CheckRoundTrip(const UserData& record) {
    std::string error;
    UserData again;
    if (!UserData::FromJson(record.ToJson(), again, error) || !(again == record)) __builtin_trap();
    const std::string stored = JsonTools::EncodeText(record.ToJson(), error);
    std::string json;
    if (stored.empty() || stored.size() % 4 != 0 || !JsonTools::DecodeText(stored, json, error))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static engine::World* world = [] {
        auto* w = new engine::World; // the cipher settings' defaults; kept for the run
        engine::Debug::SetEcho(false);
        return w;
    }();
    (void)world;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string stored;
    if (data[0] & 1) {
        std::string error;
        stored = JsonTools::EncodeText(rest, error);
        if (stored.empty()) __builtin_trap(); // any text enciphers
    } else {
        stored = std::string(engine::Crypto::StripUtf8Bom(rest));
    }
    std::string json, error;
    if (!JsonTools::DecodeText(stored, json, error)) return 0;
    UserData record;
    const UserData before = record;
    if (!UserData::FromJson(json, record, error)) {
        if (!(record == before)) __builtin_trap(); // a refused text leaves the record alone
        return 0;
    }
    CheckRoundTrip(record);
    return 0;
}
