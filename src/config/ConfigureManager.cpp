/*
 * Loads table files and keeps the decoded records by sheet name. RegisterConfigure checks the
 * type, and LoadFile either serves a kept table or starts a download whose completion decodes the
 * bytes and then calls the consumer. Init has to run first, because without configDic nothing can
 * be stored.
 */
#include "config/ConfigureManager.h"

#include <fmt/format.h>

#include "config/ReflectionUtil.h"
#include "core/AppPath.h"
#include "engine/Debug.h"
#include "net/WebRequestCtrl.h"

void ConfigureManager::Init() {
    configDic = std::make_unique<std::unordered_map<std::string, ConfigTable>>();
}

void ConfigureManager::Dispose() {
    if (configDic) configDic->clear();
    configDic.reset();
}

// Looks at most two steps up the base chain. BossConfig passes on the first test, a type derived
// from BossConfig would pass on the second, and one level deeper is refused.
bool ConfigureManager::IsConfigStruct(const RecordType& t) {
    const RecordType* root = &ConfigureBaseStruct::StaticType();
    const RecordType* base = t.BaseType();
    return base == root || (base && base->BaseType() == root);
}

void ConfigureManager::RegisterConfigure(const RecordType& t, ConfigCallBack configCallBack) {
    if (!IsConfigStruct(t)) {
        engine::Debug::LogError(fmt::format("the configStruct base is not {}", t.Name()));
        return;
    }
    LoadFile(t, std::move(configCallBack));
}

void ConfigureManager::LoadFile(const RecordType& type, ConfigCallBack callBack) {
    const ExcelInfo* info = type.GetExcelInfo();
    if (!info) {
        engine::Debug::LogError(fmt::format("the excelInfo is not exist {}", type.Name()));
        return;
    }
    std::string sheet(info->Sheet);
    // For a kept table the consumer runs before LoadFile returns, so callers must be ready for it
    // by then.
    if (const ConfigTable* table = GetTable(sheet)) {
        if (callBack) callBack(*table);
        return;
    }
    // The sheet name serves as both file name and table key: "pvelevel" is fetched as
    // Config/pvelevel.bytes and stored under "pvelevel". The lambda holds its own copies because
    // it can run after this call has ended.
    DownLoadBytes(sheet, type, sheet, [sheet, callBack] {
        const ConfigTable* table = Instance()->GetTable(sheet);
        // A file without records leaves no table behind; its consumer is not called.
        if (table && callBack) callBack(*table);
    });
}

void ConfigureManager::DownLoadBytes(const std::string& fileName, const RecordType& type,
                                     const std::string& excelName, CallBack callBack) {
    std::string url = fmt::format("{0}/Config/{1}.bytes", AppPath::StreamingAssetsPath(), fileName);
    // Only the pointer is captured, so the type description must outlive the download; the
    // function-local statics returned by StaticType do.
    const RecordType* recordType = &type;
    WebRequestCtrl::Instance()->DownLoadAsset(
        url, DownloadContentType::Bytes, [url, recordType, excelName, callBack](const std::any& downObject) {
            auto bytes = DownObjectAs<std::shared_ptr<const std::vector<uint8_t>>>(downObject);
            if (!bytes) return;
            // Decoding faults stay here: one line naming the file, and the consumer is not called.
            try {
                Instance()->SetConfigData(*bytes, *recordType, excelName);
            } catch (const std::exception& e) {
                engine::Debug::LogError(fmt::format("the config file is broken {}: {}", url, e.what()));
                return;
            }
            if (callBack) callBack();
        });
}

// The file starts with a big-endian 2-byte record count, so bytes 00 03 announce three records.
// Each record is its key followed by its fields, all read through one cursor, so a wrong field
// sequence would shift every later read.
void ConfigureManager::SetConfigData(std::span<const uint8_t> byteArr, const RecordType& type,
                                     const std::string& excelName) {
    BitConverterEx converter(byteArr, 0);
    int16_t count = converter.PopShort();
    if (count <= 0) return;
    ConfigTable* table = nullptr; // found once the first record is stored
    for (int i = 0; i < count; ++i) {
        ConfigKey key = GetPrimkeyObj(type, converter);
        auto record = type.CreateInstance();
        if (!record)
            throw std::invalid_argument(fmt::format("the record type can not be created {}", type.Name()));
        ReflectionUtil::Deserialize(*record, converter);
        // Tested only after the fields are read, so a read error inside the record is reported
        // ahead of a missing key.
        if (std::holds_alternative<std::monostate>(key))
            throw std::invalid_argument(fmt::format("the primkey is not int or string {}", type.Name()));
        if (table) {
            table->Set(key, std::move(record));
            continue;
        }
        AddDataToDic(excelName, key, std::move(record));
        // Without a dictionary AddDataToDic stored nothing, and the lookup below would dereference
        // null.
        if (!configDic) return;
        // An unordered_map keeps its elements in place when it grows, so this pointer stays valid
        // and later records skip the lookup by name.
        table = &configDic->at(excelName);
        table->reserve(table->size() + static_cast<size_t>(count));
    }
}

// Moves the cursor past the key, so it must run before the record's fields are read. An absent
// string key also ends as monostate, which SetConfigData rejects.
ConfigKey ConfigureManager::GetPrimkeyObj(const RecordType& type, BitConverterEx& bitConverterEx) {
    const FieldInfo* field = FindPrimkeyByType(type);
    if (!field) return std::monostate{};
    if (field->kind == FieldKind::Int) return bitConverterEx.PopInteger();
    if (field->kind == FieldKind::String) {
        auto s = bitConverterEx.PopString();
        if (s) return std::move(*s);
    }
    return std::monostate{};
}

const FieldInfo* ConfigureManager::FindPrimkeyByType(const RecordType& type) {
    return ReflectionUtil::FindPrimeKey(type);
}

// The first record of a sheet creates its table. A repeated key replaces the earlier record in
// place: keys 1, 2, 1 leave two entries in the order 1, 2, with the third record under 1.
void ConfigureManager::AddDataToDic(const std::string& excelName, ConfigKey k,
                                    std::shared_ptr<ConfigureBaseStruct> v) {
    if (!configDic) return;
    (*configDic)[excelName].Set(k, std::move(v));
}

const ConfigTable* ConfigureManager::GetTable(const std::string& excelName) const {
    if (!configDic) return nullptr;
    auto it = configDic->find(excelName);
    return it == configDic->end() ? nullptr : &it->second;
}
