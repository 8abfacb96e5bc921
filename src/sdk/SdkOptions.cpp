/*
 * Translates command-line options into engine settings in two passes. The loop checks each option
 * and collects key and value pairs; they are written only after all have passed. A bad option
 * fills the error text and returns false, leaving the settings as they were.
 */
#include "sdk/SdkOptions.h"

#include <cmath>

#include "engine/Settings.h"

namespace sdk {

bool ConfigureFromArgs(const std::vector<std::pair<std::string, std::string>>& options, bool headless,
                       std::string& error) {
    std::vector<std::pair<std::string, std::string>> settings;
    bool accountNone = false;
    for (const auto& [name, value] : options) {
        if (name == "ads") {
            if (value == "always" || value == "never" || value == "error") {
                settings.emplace_back("AdsFill", value);
            } else if (value.rfind("delay=", 0) == 0) {
                std::string seconds = value.substr(6);
                size_t used = 0;
                // Starts negative so that a failed parse is refused by the range test below.
                double s = -1;
                try {
                    s = std::stod(seconds, &used);
                } catch (const std::exception&) {
                }
                // Comparing the used length refuses trailing text: "2s" parses as 2 but uses one
                // of two characters. stod also accepts "inf" and "nan", which isfinite refuses.
                if (seconds.empty() || used != seconds.size() || !std::isfinite(s) || s < 0) {
                    error = "--ads delay= needs a number of seconds, not '" + seconds + "'";
                    return false;
                }
                // A delay implies that adverts do fill, only later.
                settings.emplace_back("AdsFill", "always");
                settings.emplace_back("AdsLoadDelay", seconds);
            } else {
                error = "--ads takes always, never, delay=SECONDS or error, not '" + value + "'";
                return false;
            }
        } else if (name == "compliance") {
            size_t used = 0;
            bool ok = !value.empty();
            try {
                (void)std::stoi(value, &used);
            } catch (const std::exception&) {
                ok = false;
            }
            // "12x" is refused because stoi stops after two of three characters; a number too
            // large for int throws and is refused as well.
            if (!ok || used != value.size()) {
                error = "--compliance takes a result code, not '" + value + "'";
                return false;
            }
            settings.emplace_back("ComplianceCode", value);
        } else if (name == "account") {
            if (value != "none") {
                error = "--account takes none, not '" + value + "'";
                return false;
            }
            accountNone = true;
        } else {
            error = "unknown SDK option --" + name;
            return false;
        }
    }
    // An explicit "none" wins over the guest account of a headless run. With neither, the setting
    // is left alone.
    if (accountNone)
        settings.emplace_back("LoginStartAccount", "none");
    else if (headless)
        settings.emplace_back("LoginStartAccount", "guest");
    for (const auto& [k, v] : settings)
        engine::Settings::Set(k, v);
    return true;
}

} // namespace sdk
