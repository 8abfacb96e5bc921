/*
 * Converts tables between CSV text, typed records and the .bytes layout. ReadCsv splits the text
 * with ParseCsv, demands an exact header and fills each record cell by cell through ParseField;
 * ToCsv goes the other way through FormatField and QuoteCell. ReadBytes and Encode leave the field
 * layout to ReflectionUtil and handle the count and the leading key around it. The two field
 * functions switch on the same FieldKind values, so a change to the text form of one kind has to
 * be made in both. Readers reset the table they are given but append to the error list, which may
 * already hold messages from other tables.
 */
#include "TableFile.h"

#include <charconv>
#include <fstream>
#include <limits>
#include <sstream>

#include <fmt/format.h>

#include "ReadWholeFile.h"
#include "config/ConfigData.h"
#include "config/ReflectionUtil.h"

namespace tablegen {
namespace {

// Parses into a long long first, so that one range test serves every narrower type. For uint8_t,
// "300" parses as 300, exceeds 255 and fails; `out` is then left as it was.
template <class T>
bool ParseInteger(std::string_view text, T& out) {
    long long v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The second test demands that the whole text is used, which turns away "12x" and "12 ". Empty
    // text fails through ec.
    if (ec != std::errc() || p != text.data() + text.size()) return false;
    if (v < static_cast<long long>(std::numeric_limits<T>::min()) ||
        v > static_cast<long long>(std::numeric_limits<T>::max()))
        return false;
    out = static_cast<T>(v);
    return true;
}

// Unlike ParseInteger this writes straight to `out`: "1.5x" stores 1.5 and still returns false, so
// the value counts only when the result is true.
template <class T>
bool ParseFloating(std::string_view text, T& out) {
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
}

bool ParseBool(std::string_view text, bool& out) {
    if (text == "true" || text == "1") return out = true, true;
    if (text == "false" || text == "0") return out = false, true;
    return false;
}

// to_chars without a precision gives the shortest text that reads back to the same value, so a
// float 0.1 prints as 0.1. Such text for a float or double fits well inside 64 characters, hence
// no look at ec.
template <class T>
std::string Shortest(T value) {
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, p);
}

// The parts are views into `text`, which must outlive them. Empty text means no parts, but empty
// parts between or after semicolons count: "a;" gives "a" and "".
std::vector<std::string_view> SplitList(std::string_view text) {
    std::vector<std::string_view> parts;
    if (text.empty()) return parts;
    size_t start = 0;
    while (true) {
        size_t semi = text.find(';', start);
        parts.push_back(
            text.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start));
        if (semi == std::string_view::npos) break;
        // May equal text.size() after a trailing semicolon; find then returns npos and substr
        // yields the last, empty part.
        start = semi + 1;
    }
    return parts;
}

// Stops at the first bad part and leaves the earlier ones in `out`: "1;x;3" returns false with
// only 1 stored. An empty cell is a valid empty list.
template <class T, class Parse>
bool ParseList(std::string_view text, std::vector<T>& out, Parse parse) {
    out.clear();
    for (auto part : SplitList(text)) {
        T v{};
        if (!parse(part, v)) return false;
        out.push_back(v);
    }
    return true;
}

// Doubles inner quotes, which ParseCsv folds back into one: a"b is written as "a""b". Cells with a
// space at either end are quoted as well, although ParseCsv keeps such spaces without it.
std::string QuoteCell(const std::string& cell) {
    bool quote = cell.find_first_of(",\"\r\n") != std::string::npos ||
                 (!cell.empty() && (cell.front() == ' ' || cell.back() == ' '));
    if (!quote) return cell;
    std::string out = "\"";
    for (char c : cell) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

} // namespace

const RecordType* TypeOfSheet(std::string_view sheet) {
    // Record types without sheet information are passed over.
    for (const RecordType* type : ConfigData::RecordTypes())
        if (type->GetExcelInfo() && type->GetExcelInfo()->Sheet == sheet) return type;
    return nullptr;
}

std::string FormatField(const FieldInfo& f, const ConfigureBaseStruct& r) {
    switch (f.kind) {
    case FieldKind::Byte:
        return std::to_string(f.Ref<uint8_t>(r));
    case FieldKind::Bool:
        return f.Ref<bool>(r) ? "true" : "false";
    case FieldKind::Short:
        return std::to_string(f.Ref<int16_t>(r));
    case FieldKind::Int:
        return std::to_string(f.Ref<int32_t>(r));
    case FieldKind::Long:
        return std::to_string(f.Ref<int64_t>(r));
    case FieldKind::Float:
        return Shortest(f.Ref<float>(r));
    case FieldKind::Double:
        return Shortest(f.Ref<double>(r));
    case FieldKind::String:
        return f.Ref<std::string>(r);
    case FieldKind::Enum:
        // Enums travel as their number, not their name, matching the uint8_t that ParseField
        // reads.
        return std::to_string(f.getEnum(f.constAddress(r)));
    case FieldKind::StringArray:
        return fmt::format("{}", fmt::join(f.Ref<std::vector<std::string>>(r), ";"));
    case FieldKind::ByteArray:
        return fmt::format("{}", fmt::join(f.Ref<ByteArray>(r), ";"));
    case FieldKind::IntArray:
        return fmt::format("{}", fmt::join(f.Ref<std::vector<int32_t>>(r), ";"));
    case FieldKind::BoolArray: {
        std::string out;
        for (bool b : f.Ref<std::vector<bool>>(r))
            out += out.empty() ? (b ? "true" : "false") : (b ? ";true" : ";false");
        return out;
    }
    case FieldKind::Unsupported:
        break;
    }
    return {};
}

// On false the field may be partly changed, as with a list that fails halfway, so the caller has
// to discard the record. `error` is set only on failure.
bool ParseField(const FieldInfo& f, ConfigureBaseStruct& r, std::string_view text, std::string& error) {
    bool ok = true;
    switch (f.kind) {
    case FieldKind::Byte:
        ok = ParseInteger(text, f.Ref<uint8_t>(r));
        break;
    case FieldKind::Bool:
        ok = ParseBool(text, f.Ref<bool>(r));
        break;
    case FieldKind::Short:
        ok = ParseInteger(text, f.Ref<int16_t>(r));
        break;
    case FieldKind::Int:
        ok = ParseInteger(text, f.Ref<int32_t>(r));
        break;
    case FieldKind::Long:
        ok = ParseInteger(text, f.Ref<int64_t>(r));
        break;
    case FieldKind::Float:
        ok = ParseFloating(text, f.Ref<float>(r));
        break;
    case FieldKind::Double:
        ok = ParseFloating(text, f.Ref<double>(r));
        break;
    case FieldKind::String:
        f.Ref<std::string>(r) = std::string(text);
        break;
    case FieldKind::Enum: {
        uint8_t v = 0;
        // Accepts any number from 0 to 255, without asking whether the enum has such a member.
        ok = ParseInteger(text, v);
        if (ok) f.setEnum(f.address(r), v);
        break;
    }
    case FieldKind::StringArray: {
        auto& out = f.Ref<std::vector<std::string>>(r);
        out.clear();
        for (auto part : SplitList(text))
            out.emplace_back(part);
        break;
    }
    case FieldKind::ByteArray:
        ok = ParseList(text, f.Ref<ByteArray>(r), ParseInteger<uint8_t>);
        break;
    case FieldKind::IntArray:
        ok = ParseList(text, f.Ref<std::vector<int32_t>>(r), ParseInteger<int32_t>);
        break;
    case FieldKind::BoolArray: {
        auto& out = f.Ref<std::vector<bool>>(r);
        out.clear();
        for (auto part : SplitList(text)) {
            bool b = false;
            if (!ParseBool(part, b)) {
                ok = false;
                // Leaves only the loop over the parts; the break after the loop ends the case.
                break;
            }
            out.push_back(b);
        }
        break;
    }
    // Any text is accepted and the record stays unchanged; FormatField gives an empty cell for
    // this kind.
    case FieldKind::Unsupported:
        break;
    }
    if (!ok) error = fmt::format("'{}' is not a valid value for this field", text);
    return ok;
}

std::vector<CsvRecord> ParseCsv(std::string_view text) {
    // Drops a UTF-8 byte order mark, which would otherwise become part of the first header name
    // and make ReadCsv refuse the file.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<CsvRecord> records;
    CsvRecord current;
    std::string cell;
    int line = 1;
    current.line = 1;
    // `anything` tells a blank line, which yields no record, from a line with content. A lone
    // comma sets it and gives two empty cells; a pair of quotes gives one.
    bool quoted = false, anything = false;
    auto endCell = [&] {
        current.cells.push_back(std::move(cell));
        // A moved-from string has no specified content, so it is cleared before the next cell.
        cell.clear();
    };
    auto endRecord = [&] {
        if (anything) {
            endCell();
            records.push_back(std::move(current));
        }
        current = CsvRecord{};
        cell.clear();
        anything = false;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            if (c == '"') {
                // Two quotes inside a quoted cell stand for one; the index skips the second so
                // that it does not close the cell.
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    cell.push_back('"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // Counted here too, so that records after a multi-line cell keep their true line
                // numbers. The current record keeps the line it began on.
                if (c == '\n') ++line;
                cell.push_back(c);
            }
            continue;
        }
        if (c == '"') {
            quoted = anything = true;
        } else if (c == ',') {
            anything = true;
            endCell();
        } else if (c == '\r') {
            // part of a CRLF line end
        } else if (c == '\n') {
            endRecord();
            current.line = ++line;
        } else {
            anything = true;
            cell.push_back(c);
        }
    }
    // Completes a last line that has no line end. After a final line end `anything` is false, and
    // no extra record appears.
    endRecord();
    return records;
}

bool ReadCsv(const std::string& path, const RecordType& type, Table& table,
             std::vector<std::string>& errors) {
    table = Table{&type, path, {}};
    std::string text;
    if (!tools::ReadWholeFile(path, text)) {
        errors.push_back(fmt::format("{}:0: -: the file can not be read", path));
        return false;
    }
    auto records = ParseCsv(text);
    auto fields = type.Fields();
    // The list can hold messages from earlier tables, so success is judged by growth rather than
    // emptiness.
    size_t before = errors.size();
    if (records.empty()) {
        errors.push_back(fmt::format("{}:1: -: the header row is missing", path));
        return false;
    }
    const auto& header = records.front();
    // Runs to the longer of the two, so missing and surplus columns are both named. Order counts
    // as well, because the rows below match cells to fields by position.
    for (size_t i = 0; i < std::max(header.cells.size(), fields.size()); ++i) {
        std::string_view want = i < fields.size() ? fields[i].name : std::string_view("(nothing)");
        std::string_view got = i < header.cells.size() ? std::string_view(header.cells[i]) : "(nothing)";
        if (want != got)
            errors.push_back(
                fmt::format("{}:{}: {}: the header column {} is '{}'", path, header.line, want, i + 1, got));
    }
    // With a wrong header, cells would go to the wrong fields and each row would add misleading
    // messages.
    if (errors.size() != before) return false;

    const FieldInfo* keyField = ReflectionUtil::FindPrimeKey(type);
    for (size_t r = 1; r < records.size(); ++r) {
        const auto& rec = records[r];
        // The loop below indexes the cells by field number, so this test also keeps it within
        // bounds.
        if (rec.cells.size() != fields.size()) {
            errors.push_back(fmt::format("{}:{}: -: the row has {} cells, the header {}", path, rec.line,
                                         rec.cells.size(), fields.size()));
            continue;
        }
        Row row{rec.line, std::monostate{}, type.CreateInstance()};
        bool ok = true;
        for (size_t i = 0; i < fields.size(); ++i) {
            std::string error;
            // Goes on after a bad cell, so one run reports all the faults of a row; the row itself
            // is then dropped.
            if (!ParseField(fields[i], *row.record, rec.cells[i], error)) {
                errors.push_back(fmt::format("{}:{}: {}: {}", path, rec.line, fields[i].name, error));
                ok = false;
            }
        }
        if (!ok) continue;
        // Key fields of other kinds, or no key field, leave the key as monostate.
        if (keyField && keyField->kind == FieldKind::Int)
            row.key = keyField->Ref<int32_t>(*row.record);
        else if (keyField && keyField->kind == FieldKind::String)
            row.key = keyField->Ref<std::string>(*row.record);
        table.rows.push_back(std::move(row));
    }
    // On false the table still holds the rows that parsed, so the caller should not take it as
    // complete.
    return errors.size() == before;
}

bool ReadBytes(const std::string& path, const RecordType& type, Table& table,
               std::vector<std::string>& errors) {
    table = Table{&type, path, {}};
    std::string text;
    if (!tools::ReadWholeFile(path, text)) {
        errors.push_back(fmt::format("{}:0: -: the file can not be read", path));
        return false;
    }
    // A view of `text`, which has to stay unchanged while the converter reads.
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    BitConverterEx converter(bytes, 0);
    int line = 1;
    try {
        int16_t count = converter.PopShort();
        for (int i = 0; i < count; ++i) {
            line = i + 2;
            // Braced initializers are evaluated left to right: the leading key is taken from the
            // stream here, before Deserialize reads the fields that follow it.
            Row row{line, ConfigureManager::GetPrimkeyObj(type, converter), type.CreateInstance()};
            ReflectionUtil::Deserialize(*row.record, converter);
            table.rows.push_back(std::move(row));
        }
    } catch (const std::exception& e) {
        // Records read before the failure stay in the table, so a dump can still print them.
        errors.push_back(fmt::format("{}:{}: -: {}", path, line, e.what()));
        return false;
    }
    // Left-over bytes add a message but do not change the true result, so callers have to look at
    // `errors` too.
    if (static_cast<size_t>(converter.index) != bytes.size())
        errors.push_back(fmt::format("{}:{}: -: {} bytes follow the last record", path, line,
                                     bytes.size() - static_cast<size_t>(converter.index)));
    return true;
}

ByteArray Encode(const Table& table) {
    ByteArray out;
    BitConverterEx::AppendCount(out, table.rows.size());
    // The leading key is taken from the record's key field, not from row.key. A .bytes row whose
    // two keys differ is therefore written with the field's value in front.
    const FieldInfo* keyField = ReflectionUtil::FindPrimeKey(*table.type);
    for (const Row& row : table.rows) {
        if (keyField && keyField->kind == FieldKind::Int)
            BitConverterEx::Append(out, keyField->Ref<int32_t>(*row.record));
        else if (keyField && keyField->kind == FieldKind::String)
            BitConverterEx::Append(out, std::string_view(keyField->Ref<std::string>(*row.record)));
        ReflectionUtil::SerializeTo(*row.record, out);
    }
    return out;
}

std::string ToCsv(const Table& table) {
    std::string out;
    auto fields = table.type->Fields();
    // Writes the names in field order, which is the header ReadCsv requires, so the output can be
    // read back in.
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) out.push_back(',');
        out += fields[i].name;
    }
    out.push_back('\n');
    for (const Row& row : table.rows) {
        for (size_t i = 0; i < fields.size(); ++i) {
            if (i) out.push_back(',');
            out += QuoteCell(FormatField(fields[i], *row.record));
        }
        out.push_back('\n');
    }
    return out;
}

} // namespace tablegen
