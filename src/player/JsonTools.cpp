#include "player/JsonTools.h"

#include <filesystem>
#include <system_error>

#include "core/AppPath.h"
#include "core/ConstValue.h"
#include "core/GameTools.h"
#include "engine/Crypto.h"
#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "engine/World.h"
#include "player/AtomicFile.h"
#include "player/SaveWriter.h"
#include "player/UserdataCtrl.h"

namespace {

bool durableFlush = true;

/// A read sees every save handed to the player-data manager's writer before it.
void FlushPendingSaves() {
    if (engine::World::HasCurrent() && UserdataCtrl::HasInstance()) UserdataCtrl::Instance()->Flush();
}

} // namespace

std::string JsonTools::EncodeText(std::string_view json, std::string& error) {
    return SaveWriter::Encode(json, ConstValue::StrKey(), ConstValue::StrIV(), error);
}

bool JsonTools::DecodeText(std::string_view stored, std::string& json, std::string& error) {
    error.clear();
    json = GameTools::Decrypt(std::string(stored), &error);
    return error.empty();
}

bool JsonTools::WriteSaveFile(const std::string& path, std::string_view stored, std::string& error) {
    return SaveWriter::WriteFile(path, stored, durableFlush, error);
}

bool JsonTools::ReadSaveFile(const std::string& path, std::string& stored, std::string& error) {
    FlushPendingSaves();
    std::string bytes;
    if (!AtomicFile::Read(path, bytes, error)) return false;
    stored = engine::Crypto::StripUtf8Bom(bytes);
    return true;
}

std::string JsonTools::FilePath(const std::string& jsonName) {
    return AppPath::JsonPath() + jsonName;
}

void JsonTools::SetDurableFlush(bool durable) {
    durableFlush = durable;
    engine::PlayerPrefs::SetDurable(durable);
}

bool JsonTools::IsDurableFlush() {
    return durableFlush;
}

void JsonTools::ReadRecord(const std::string& jsonName, const Parse& parse, const CurrentJson& currentJson) {
    FlushPendingSaves();
    const std::string path = FilePath(jsonName);
    std::string error;

    // Cipher settings that cannot encipher anything (a key or IV of the wrong size)
    // would make every save look damaged; use the defaults and touch nothing, so a
    // corrected build still finds the player's save as it was.
    if (EncodeText({}, error).empty()) {
        engine::Debug::LogError("the save cannot be enciphered: " + error);
        return;
    }

    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    const bool missing = !ec && !exists;

    bool fileDamaged = false;
    std::string stored;
    if (missing) {
        // A first launch has no preference copy either; a file lost on its own (deleted,
        // or a folder restored without it) is read back from the copy below.
        if (!engine::PlayerPrefs::HasKey(jsonName)) {
            WriteRecord(jsonName, currentJson());
            return;
        }
        engine::Debug::LogError("the save file is missing, reading its preference copy: " + path);
    } else if (ec) {
        engine::Debug::LogError("the save file cannot be read: " + path + ": " + ec.message());
    } else if (!ReadSaveFile(path, stored, error)) {
        engine::Debug::LogError("the save file cannot be read: " + error);
    } else {
        std::string json;
        if (DecodeText(stored, json, error) && parse(json, error)) return;
        // Keep what the player had before anything can overwrite it.
        std::string moveError;
        const std::string kept = AtomicFile::KeepAside(path, moveError);
        if (kept.empty()) {
            engine::Debug::LogError("the save file is unreadable (" + error +
                                    ") and cannot be kept aside: " + moveError);
        } else {
            engine::Debug::LogError("the save file is unreadable (" + error + "), kept as " + kept);
            fileDamaged = true;
        }
    }

    std::string json;
    bool recovered = false;
    if (!engine::PlayerPrefs::HasKey(jsonName)) {
        error = "there is none";
    } else {
        const std::string copy = engine::PlayerPrefs::GetString(jsonName);
        recovered = DecodeText(copy, json, error) && parse(json, error);
        // Kept under another key before the record below overwrites it, like a damaged file.
        if (!recovered) engine::PlayerPrefs::SetString(jsonName + ".unreadable", copy);
    }
    if (!recovered)
        engine::Debug::LogError("the preference copy is unreadable (" + error +
                                "), starting from a new record");

    // A damaged or missing file: put the record back in its place, so the next launch
    // neither takes the missing file for a first launch nor reads the copy again.
    if (fileDamaged || missing) WriteRecord(jsonName, currentJson());
}

void JsonTools::WriteRecord(const std::string& jsonName, const std::string& json) {
    // What the main connection holds uncommitted (a copy kept aside) is committed
    // first: the writer's own connection would otherwise wait for it.
    if (engine::PlayerPrefs::IsOpen()) engine::PlayerPrefs::Save();
    if (UserdataCtrl::HasInstance()) {
        UserdataCtrl::Instance()->WriteJsonNow(jsonName, json);
        return;
    }
    // No manager (a tool, a test of the record alone): a writer for this one save.
    SaveWriter writer;
    writer.SubmitJson(UserdataCtrl::TargetFor(jsonName), json);
    writer.Flush();
    for (const std::string& error : writer.TakeErrors())
        engine::Debug::LogError(error);
}
