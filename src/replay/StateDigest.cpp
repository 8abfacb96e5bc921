/*
 * Reduces the game to a small JSON object and explains how two such objects differ.
 * SessionRecorder writes the result of Digest into the recording; ReplayPlayer calls it in the
 * same phase and passes both to Difference, where an empty string means a match.
 */
#include "replay/StateDigest.h"

#include "battle/GameCtrl.h"
#include "battle/Monster.h"
#include "battle/RegionCtrl.h"
#include "battle/RegionItem.h"
#include "engine/Object.h"
#include "player/UserdataCtrl.h"

namespace replay {

namespace {

// Indexed by the numeric game state, so order and count must agree with the range check in Digest.
// The spellings end up in recordings, and changing one makes earlier digests differ.
constexpr const char* kGameStateNames[] = {"None", "Ready", "Runing", "Pause", "Over", "Start"};

} // namespace

Json Digest() {
    Json d = Json::object();
    Json board = Json::array();
    long ownHp = 0, enemyHp = 0;
    RegionCtrl* region = RegionCtrl::HasInstance() ? RegionCtrl::Instance() : nullptr;
    if (region && !region->platfromArr.empty()) {
        // A missing cell still takes its place as -1, so items 5 and 7 around a gap give [5,-1,7].
        for (RegionItem* cell : region->platfromArr)
            board.push_back(engine::IsMissing(cell) ? -1 : cell->ItemID());
        // The player's side is the one the game calls Enemy; the opponents are Boss.
        for (const auto& unit : region->enemyMonsterList)
            if (unit && unit->IsLiving()) ownHp += unit->BloodVaue;
        for (const auto& unit : region->bossMonsterList)
            if (unit && unit->IsLiving()) enemyHp += unit->BloodVaue;
    } else if (UserdataCtrl::HasInstance()) {
        // Before the board is built: the saved one.
        for (int id : UserdataCtrl::Instance()->MonsterArr())
            board.push_back(id);
    }
    d["board"] = board;
    // Without a player record both members are left out, and Difference shows them as "absent".
    if (UserdataCtrl::HasInstance()) {
        d["gold"] = UserdataCtrl::Instance()->GoldCost();
        d["level"] = UserdataCtrl::Instance()->Level();
    }
    const int state = GameCtrl::HasInstance() ? static_cast<int>(GameCtrl::Instance()->GameStating()) : 0;
    // A state outside 0 to 5 is written as its number, so 7 becomes "7"; without a GameCtrl it is
    // "None".
    d["state"] = state >= 0 && state < 6 ? kGameStateNames[state] : std::to_string(state);
    d["ownHp"] = ownHp;
    d["enemyHp"] = enemyHp;
    return d;
}

std::string Difference(const Json& now, const Json& recorded) {
    std::string out;
    // A recorded value comes from the file: shown cut short, so the line stays one line.
    auto show = [](const Json* v) {
        if (!v) return std::string("absent");
        // The replace handler substitutes invalid UTF-8, where the default one would throw.
        std::string text = v->dump(-1, ' ', false, Json::error_handler_t::replace);
        return text.size() <= 200 ? text : text.substr(0, 200) + "...";
    };
    auto add = [&](const std::string& name, const Json* a, const Json* b) {
        if (!out.empty()) out += ", ";
        out += (name.size() <= 40 ? name : name.substr(0, 40) + "...") + " is " + show(a) + ", recorded " +
               show(b);
    };
    for (const auto& [name, value] : recorded.items()) {
        const Json* mine = now.contains(name) ? &now[name] : nullptr;
        // Numbers compare by value, so a signed 350 equals the unsigned 350 parsed from a file.
        if (!mine || *mine != value) add(name, mine, &value);
    }
    // Members on both sides were handled above; this adds only those the recording lacks.
    for (const auto& [name, value] : now.items())
        if (!recorded.contains(name)) add(name, &value, nullptr);
    return out;
}

} // namespace replay
