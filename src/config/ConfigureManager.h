#pragma once
// Turns record types into loaded tables: fetches each type's table file from the
// packaged files through the download manager, decodes its records and keeps the
// table under the sheet name. A table is fetched and decoded once.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <variant>

#include "config/BitConverterEx.h"
#include "config/ConfigureBaseStruct.h"
#include "config/OrderedMap.h"
#include "core/CallBack.h"
#include "core/Singleton.h"

/// A record's primary key: an int or a string; monostate when the type has no usable key field.
using ConfigKey = std::variant<std::monostate, int32_t, std::string>;
/// One decoded table: key to record, in file order.
using ConfigTable = OrderedMap<ConfigKey, std::shared_ptr<ConfigureBaseStruct>>;
/// A consumer of a loaded table; it receives the stored table itself.
using ConfigCallBack = Delegate<const ConfigTable&>;

class ConfigureManager : public Singleton<ConfigureManager> {
public:
    // ---- lifecycle ----
    void Init() override;
    /// Empties and drops every table; nothing in the game calls it.
    void Dispose() override;

    // ---- loading ----
    /// Refuses a type not derived from ConfigureBaseStruct (directly or through one
    /// record type) with an error line; otherwise loads its table.
    void RegisterConfigure(const RecordType& t, ConfigCallBack configCallBack);
    /// Hands over the kept table at once, or downloads and decodes the file first.
    void LoadFile(const RecordType& type, ConfigCallBack callBack);
    /// Fetches "{StreamingAssetsPath}/Config/{fileName}.bytes" and decodes it under
    /// excelName; callBack runs after a complete decode. A file that fails to decode is
    /// reported by one error line naming it; the records before the fault stay.
    void DownLoadBytes(const std::string& fileName, const RecordType& type, const std::string& excelName,
                       CallBack callBack);

    // ---- decoding ----
    /// Decodes a whole table file into the table under excelName. Throws the reader's
    /// errors (and std::invalid_argument for a record without a key); records decoded
    /// before the fault stay in the table.
    void SetConfigData(std::span<const uint8_t> byteArr, const RecordType& type,
                       const std::string& excelName);
    /// Reads the leading key of a record: int or string by the key field's type;
    /// reads nothing and returns monostate for any other key field or none.
    static ConfigKey GetPrimkeyObj(const RecordType& type, BitConverterEx& bitConverterEx);
    static const FieldInfo* FindPrimkeyByType(const RecordType& type);
    void AddDataToDic(const std::string& excelName, ConfigKey k, std::shared_ptr<ConfigureBaseStruct> v);

    // ---- queries ----
    /// The table kept under a sheet, or nullptr.
    const ConfigTable* GetTable(const std::string& excelName) const;
    /// Whether t's base, or its base's base, is ConfigureBaseStruct.
    static bool IsConfigStruct(const RecordType& t);

    /// Every table decoded so far, by sheet name; null after Dispose.
    std::unique_ptr<std::unordered_map<std::string, ConfigTable>> configDic;
};
