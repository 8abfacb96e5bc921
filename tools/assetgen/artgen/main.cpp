// Generates the game's art and sounds from code:
//
//   artgen <tables dir> <resources dir> [--sheets <dir>] [--only art|sound]
//
// Writes the atlases under <resources>/Atlas (Game, Monsters, Scenes, Setting,
// Backdrops, and one motion atlas per unit under Atlas/Units) and the clips under
// <resources>/Audio. With --sheets it also writes contact sheets for looking at the art.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Atlas.h"
#include "Backdrops.h"
#include "Sheets.h"
#include "Sound.h"
#include "Ui.h"
#include "Units.h"

namespace fs = std::filesystem;
using namespace art;

namespace {

constexpr int kUnitSize = 128;
constexpr int kBadgeSize = 48;

AtlasImage UnitFrame(const UnitSpec& u, State s, int k, const std::string& name) {
    AtlasImage img =
        MakeImage(name, kUnitSize, kUnitSize, [&](cairo_t* cr) { DrawUnit(cr, u, s, k, kUnitSize); });
    img.pivot = {0.5, kFeetFraction};
    return img;
}

bool WriteUnits(const std::vector<UnitSpec>& units, const std::string& atlasDir) {
    fs::create_directories(atlasDir + "/Units");
    // The icons: each unit's idle pose, in table order, and the level badges of the
    // player's units ("<iconName>_Badge").
    AtlasWriter icons("Monsters", 64);
    for (const auto& u : units) {
        icons.Add(UnitFrame(u, State::Idle, 0, u.icon));
        if (HasBadge(u))
            icons.Add(MakeImage(u.icon + "_Badge", kBadgeSize, kBadgeSize,
                                [&](cairo_t* cr) { DrawBadge(cr, u, kBadgeSize); }));
    }
    bool ok = icons.Write(atlasDir, "Atlas/", 2048, false);

    // One motion atlas per unit; units are independent, so two workers share them.
    std::atomic<size_t> next{0};
    std::atomic<bool> good{true};
    auto work = [&] {
        for (size_t i = next++; i < units.size(); i = next++) {
            const UnitSpec& u = units[i];
            AtlasWriter strip(u.icon, 64);
            for (int s = 0; s < 5; ++s)
                for (int k = 0; k < kFramesPerState; ++k)
                    strip.Add(UnitFrame(u, static_cast<State>(s), k,
                                        std::string(kStateNames[s]) + "_" + std::to_string(k)));
            if (!strip.Write(atlasDir + "/Units", "Atlas/Units/", kUnitSize * 4 + 6, false)) good = false;
        }
    };
    unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 2u);
    std::vector<std::thread> pool;
    for (unsigned i = 1; i < n; ++i)
        pool.emplace_back(work);
    work();
    for (auto& t : pool)
        t.join();
    return ok && good;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: artgen <tables dir> <resources dir> [--sheets <dir>] [--only art|sound]\n");
        return 2;
    }
    std::string tables = argv[1], res = argv[2], sheets, only;
    for (int i = 3; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--sheets")
            sheets = argv[i + 1];
        else if (a == "--only")
            only = argv[i + 1];
    }
    bool ok = true;
    if (only != "sound") {
        std::string error;
        auto units = UnitSpecs(tables + "/monsterinfo.csv", error);
        if (!error.empty() || units.empty()) {
            std::fprintf(stderr, "artgen: %s\n",
                         error.empty() ? "no units in the unit table" : error.c_str());
            return 1;
        }
        auto scenes = SceneSpecs(tables + "/platform.csv", error);
        if (!error.empty()) {
            std::fprintf(stderr, "artgen: %s\n", error.c_str());
            return 1;
        }
        std::string atlasDir = res + "/Atlas";
        fs::create_directories(atlasDir);
        ok = WriteUnits(units, atlasDir) && ok;
        ok = WriteUi(atlasDir) && ok;
        ok = WriteBackdrops(atlasDir, scenes) && ok;
        if (!sheets.empty()) ok = WriteSheets(sheets, units) && ok;
    }
    if (only != "art") {
        fs::create_directories(res + "/Audio");
        ok = WriteSounds(res + "/Audio") && ok;
    }
    if (!ok) std::fprintf(stderr, "artgen: some files could not be written\n");
    return ok ? 0 : 1;
}
