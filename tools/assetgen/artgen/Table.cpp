/*
 * Reads chosen columns of a CSV file. The header line is matched against the requested names to
 * get each one's position, then data rows are stored with all their cells, to be looked up through
 * those positions.
 */
#include "Table.h"

#include <algorithm>
#include <fstream>

namespace art {

std::vector<std::string> SplitCsv(const std::string& line) {
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false;
    for (char c : line) {
        // Quotes only switch the mode and are not kept, so a,"b,c",d gives the three cells a then
        // b,c then d.
        if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted) {
            out.push_back(cur);
            cur.clear();
        } else if (c != '\r')
            cur += c;
    }
    // The last cell has no comma after it, so it is added here.
    out.push_back(cur);
    return out;
}

bool ReadTable(const std::string& path, const std::vector<std::string>& columns, Table& table,
               std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    std::getline(in, line);
    const auto head = SplitCsv(line);
    table.columns.clear();
    std::string names;
    for (const auto& name : columns) {
        auto at = std::find(head.begin(), head.end(), name);
        table.columns.push_back(at == head.end() ? -1 : static_cast<int>(at - head.begin()));
        names += (names.empty() ? "" : ", ") + name;
    }
    if (std::count(table.columns.begin(), table.columns.end(), -1) > 0) {
        error = path + ": missing one of the columns " + names;
        return false;
    }
    // Rows too short to reach the rightmost requested column are skipped. At least one column must
    // be requested.
    const int last = *std::max_element(table.columns.begin(), table.columns.end());
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        auto cells = SplitCsv(line);
        if (static_cast<int>(cells.size()) > last) table.rows.push_back(std::move(cells));
    }
    return true;
}

} // namespace art
