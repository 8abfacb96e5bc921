#pragma once
// The workbook side of the table files: one CSV per sheet with a header row of field
// names, converted to and from the .bytes layout through the game's own reader and
// record serializer.

#include <memory>
#include <string>
#include <vector>

#include "config/ConfigureManager.h"

namespace tablegen {

/// One record with the line it stands on (for a .bytes file: the line it has in the dump).
struct Row {
    int line = 0;
    ConfigKey key; ///< the leading key (from a .bytes file) or the key field (from a CSV)
    std::shared_ptr<ConfigureBaseStruct> record;
};

struct Table {
    const RecordType* type = nullptr;
    std::string file;
    std::vector<Row> rows;
};

/// The record type whose sheet is `sheet`, or nullptr.
const RecordType* TypeOfSheet(std::string_view sheet);

/// Reads a CSV table; problems are appended as "file:line: field: message".
bool ReadCsv(const std::string& path, const RecordType& type, Table& table, std::vector<std::string>& errors);
/// Reads a .bytes table record by record, keeping repeated keys.
bool ReadBytes(const std::string& path, const RecordType& type, Table& table,
               std::vector<std::string>& errors);

/// The table in the .bytes layout: count, then leading key and fields per record.
ByteArray Encode(const Table& table);
/// The table as CSV: header row, then one line per record; floats print exactly.
std::string ToCsv(const Table& table);

/// One field as CSV cell text, and back.
std::string FormatField(const FieldInfo& field, const ConfigureBaseStruct& record);
bool ParseField(const FieldInfo& field, ConfigureBaseStruct& record, std::string_view text,
                std::string& error);

/// Splits CSV text into records of cells; each record remembers its first line.
struct CsvRecord {
    int line = 0;
    std::vector<std::string> cells;
};
std::vector<CsvRecord> ParseCsv(std::string_view text);

} // namespace tablegen
