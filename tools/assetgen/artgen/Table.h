#pragma once
// The workbook tables the generator reads: a CSV file with a header row, its columns
// found by name.

#include <string>
#include <vector>

namespace art {

struct Table {
    std::vector<int> columns;                   // index of each named column, in the order asked
    std::vector<std::vector<std::string>> rows; // non-empty lines that hold every named column
};

/// Reads the table at `path` and finds the named columns in its header. On failure
/// sets `error` ("cannot read <path>", "<path>: missing one of the columns a, b") and
/// returns false.
bool ReadTable(const std::string& path, const std::vector<std::string>& columns, Table& table,
               std::string& error);

/// One CSV line split into cells: commas inside double quotes do not split, the quotes
/// and carriage returns are dropped.
std::vector<std::string> SplitCsv(const std::string& line);

} // namespace art
