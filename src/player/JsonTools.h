#pragma once
// Stores a record as enciphered JSON: a file under the save folder (AppPath::JsonPath)
// and the same text in the preference store under the file's name. The record type
// provides `std::string ToJson() const` and
// `static bool FromJson(std::string_view, T&, std::string& error)`.

#include <functional>
#include <string>
#include <string_view>

class JsonTools {
public:
    // ---- records ----

    /// Loads the record saved under jsonName. With no file, a default record is
    /// created, saved and returned. A file that cannot be read falls back to the
    /// preference copy; a file that cannot be deciphered or parsed is kept aside under
    /// another name and the preference copy is tried; if that fails too, the record
    /// starts from its defaults. Cipher settings that cannot encipher at all give the
    /// defaults without touching the file. Each failure writes one error line. Saves
    /// the player-data manager handed to its writer are on storage before the read.
    template <class T>
    static T ReadJson(const std::string& jsonName) {
        T record;
        ReadRecord(
            jsonName,
            [&record](std::string_view json, std::string& error) {
                T parsed;
                if (!T::FromJson(json, parsed, error)) return false;
                record = std::move(parsed);
                return true;
            },
            [&record] { return record.ToJson(); });
        return record;
    }

    /// Saves the whole record: enciphered text to the file (replaced atomically) and
    /// to the preference store, which is then flushed. Failures write one error line
    /// and never reach the caller; if enciphering fails nothing is changed.
    template <class T>
    static void WriteJson(const std::string& jsonName, const T& t) {
        WriteRecord(jsonName, t.ToJson());
    }

    // ---- the stored text (also used by tools) ----

    /// JSON text to stored text: DES-CBC then Base64. Empty with error on failure.
    static std::string EncodeText(std::string_view json, std::string& error);
    /// Stored text back to JSON text; false with error on failure.
    static bool DecodeText(std::string_view stored, std::string& json, std::string& error);

    /// Writes stored text to a save file: byte-order mark, then the text, atomically.
    static bool WriteSaveFile(const std::string& path, std::string_view stored, std::string& error);
    /// Reads a save file's stored text, skipping a leading byte-order mark (after the
    /// saves the player-data manager handed to its writer).
    static bool ReadSaveFile(const std::string& path, std::string& stored, std::string& error);

    /// The save file's path: AppPath::JsonPath followed by jsonName.
    static std::string FilePath(const std::string& jsonName);

    /// Whether saves wait for the file and the preference commit to reach the disk
    /// (on by default; off survives a crash of the game but not a power loss).
    static void SetDurableFlush(bool durable);
    static bool IsDurableFlush();

private:
    using Parse = std::function<bool(std::string_view json, std::string& error)>;
    using CurrentJson = std::function<std::string()>;

    static void ReadRecord(const std::string& jsonName, const Parse& parse, const CurrentJson& currentJson);
    static void WriteRecord(const std::string& jsonName, const std::string& json);
};
