#pragma once
// The conventions the game relies on in its six tables: unit families and their
// merge chains, pool type names, prices per purchase level, line-ups per level and
// per match, the bonus scenes and the tip groups.

#include <map>
#include <string>
#include <vector>

#include "TableFile.h"

namespace tablegen {

/// The six tables by sheet name.
using TableSet = std::map<std::string, Table>;

/// Every convention broken, as "file:line: field: message".
std::vector<std::string> CheckTables(const TableSet& tables);

} // namespace tablegen
