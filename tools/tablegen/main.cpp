// tablegen: compiles the workbook's CSV sheets into the game's .bytes tables, prints
// a .bytes table back as CSV, and checks the conventions the game relies on.
//
//   tablegen build CSV_DIR OUT_DIR     all six sheets, CSV_DIR/<sheet>.csv -> OUT_DIR/<sheet>.bytes
//   tablegen dump FILE.bytes           the records as CSV on stdout (sheet from the file name)
//   tablegen check DIR                 the six sheets of DIR, from <sheet>.csv or else <sheet>.bytes
//
// Errors go to stderr as "file:line: field: message"; the exit code is 1 on any error.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "TableCheck.h"
#include "TableFile.h"
#include "config/ConfigData.h"

namespace fs = std::filesystem;
using namespace tablegen;

namespace {

int Report(const std::vector<std::string>& errors) {
    for (const auto& e : errors)
        std::cerr << e << '\n';
    return errors.empty() ? 0 : 1;
}

std::string SheetOf(const RecordType& type) {
    return std::string(type.GetExcelInfo()->Sheet);
}

int Build(const fs::path& csvDir, const fs::path& outDir) {
    std::vector<std::string> errors;
    TableSet tables;
    for (const RecordType* type : ConfigData::RecordTypes()) {
        Table table;
        if (ReadCsv((csvDir / (SheetOf(*type) + ".csv")).string(), *type, table, errors))
            tables[SheetOf(*type)] = std::move(table);
    }
    if (!errors.empty()) return Report(errors);
    std::error_code ec;
    fs::create_directories(outDir, ec);
    for (auto& [sheet, table] : tables) {
        ByteArray bytes;
        try {
            bytes = Encode(table);
        } catch (const std::exception& e) {
            errors.push_back(table.file + ":0: -: " + e.what());
            continue;
        }
        // Write beside the target and rename, so a reader never sees half a table.
        fs::path target = outDir / (sheet + ".bytes");
        fs::path temp = outDir / (sheet + ".bytes.tmp");
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
            if (!out) errors.push_back(target.string() + ":0: -: the file can not be written");
        }
        fs::rename(temp, target, ec);
        if (ec) errors.push_back(target.string() + ":0: -: " + ec.message());
    }
    return Report(errors);
}

int Dump(const fs::path& file) {
    const RecordType* type = TypeOfSheet(file.stem().string());
    if (!type) {
        std::cerr << file.string() << ":0: -: no table is named '" << file.stem().string() << "'\n";
        return 1;
    }
    std::vector<std::string> errors;
    Table table;
    ReadBytes(file.string(), *type, table, errors);
    std::cout << ToCsv(table);
    return Report(errors);
}

int Check(const fs::path& dir) {
    std::vector<std::string> errors;
    TableSet tables;
    for (const RecordType* type : ConfigData::RecordTypes()) {
        std::string sheet = SheetOf(*type);
        fs::path csv = dir / (sheet + ".csv"), bytes = dir / (sheet + ".bytes");
        Table table;
        if (fs::exists(csv)) {
            if (ReadCsv(csv.string(), *type, table, errors)) tables[sheet] = std::move(table);
        } else if (fs::exists(bytes)) {
            if (ReadBytes(bytes.string(), *type, table, errors)) tables[sheet] = std::move(table);
        } else {
            errors.push_back((dir / (sheet + ".csv")).string() + ":0: -: neither " + sheet + ".csv nor " +
                             sheet + ".bytes exists");
        }
    }
    if (!errors.empty()) return Report(errors);
    return Report(CheckTables(tables));
}

int Usage() {
    std::cerr << "usage: tablegen build CSV_DIR OUT_DIR | dump FILE.bytes | check CSV_OR_BYTES_DIR\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    std::string command = argv[1];
    if (command == "build" && argc == 4) return Build(argv[2], argv[3]);
    if (command == "dump" && argc == 3) return Dump(argv[2]);
    if (command == "check" && argc == 3) return Check(argv[2]);
    return Usage();
}
