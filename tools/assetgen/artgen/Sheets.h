#pragma once
// Contact sheets: every unit's frames on a light background, for looking at the art.

#include <string>
#include <vector>

#include "Units.h"

namespace art {

bool WriteSheets(const std::string& dir, const std::vector<UnitSpec>& units);

} // namespace art
