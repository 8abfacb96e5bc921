#pragma once
// The program's SDK switches, turned into settings the SDKs read:
//   --ads always            AdsFill = "always"
//   --ads never             AdsFill = "never"
//   --ads delay=SECONDS     AdsFill = "always", AdsLoadDelay = SECONDS
//   --ads error             AdsFill = "error"
//   --compliance CODE       ComplianceCode = CODE
//   --account none          LoginStartAccount = "none"
// A headless run without "--account none" gets LoginStartAccount = "guest", so it
// starts signed in.

#include <string>
#include <utility>
#include <vector>

namespace sdk {

/// Applies the (name, value) pairs ("ads", "delay=2"); false with one error line in
/// `error` for an unknown name or a bad value (nothing is applied then).
bool ConfigureFromArgs(const std::vector<std::pair<std::string, std::string>>& options, bool headless,
                       std::string& error);

} // namespace sdk
