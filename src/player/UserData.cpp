#include "player/UserData.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

#include "config/ConfigData.h"
#include "core/ConstValue.h"
#include "engine/Debug.h"
#include "engine/JsonValue.h"
#include "engine/World.h"
#include "player/MergeBoard.h"
#include "player/Tutorial.h"

namespace {

// Floats held as 32-bit numbers, so goldNum is written in the shortest text that
// reads back to the same float (2.1f as 2.1, not 2.0999999046325684); members keep
// insertion order, which is field order.
using RecordJson = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t,
                                        std::uint64_t, float>;

constexpr int EmptyCell = MergeBoard::EmptyCell;

// The world's clock override (tests set one); empty: the system clock.
struct ClockOverride {
    std::function<std::time_t()> clock;
};

/// Seconds since 1970 of a broken-down time read as if it were UTC: the calendar
/// arithmetic of local dates without any zone offset.
std::int64_t NaiveSeconds(std::tm tm) {
    return static_cast<std::int64_t>(timegm(&tm));
}

std::tm LocalTime(std::time_t t) {
    tzset(); // follow a zone change of the device (localtime_r alone may keep the old one)
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

/// The local wall-clock reading of the Unix epoch, as naive seconds.
std::int64_t LocalEpoch() {
    return NaiveSeconds(LocalTime(0));
}

// The record is an object of numbers and flat arrays. Far deeper texts are refused
// before parsing: copying a parsed value recurses once per level, and the ordered
// object copies its members when it grows, so a tampered save of a few hundred
// kilobytes of brackets would run out of stack.
constexpr int MaxRecordDepth = 16;

/// The value as an int; false if it is not an integer number or does not fit.
bool ToInt(const RecordJson& value, int& out) {
    if (!value.is_number_integer()) return false;
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
        out = static_cast<int>(u);
        return true;
    }
    const auto i = value.get<std::int64_t>();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(i);
    return true;
}

/// Reads an optional int member; a missing or null member keeps the field's value.
bool ReadInt(const RecordJson& json, const char* name, int& field, std::string& error) {
    auto it = json.find(name);
    if (it == json.end() || it->is_null()) return true;
    if (ToInt(*it, field)) return true;
    error = std::string("the member is not an int ") + name;
    return false;
}

bool ReadIntArray(const RecordJson& json, const char* name, std::vector<int>& field, std::string& error) {
    auto it = json.find(name);
    if (it == json.end() || it->is_null()) return true;
    std::vector<int> values;
    bool ok = it->is_array();
    if (ok) {
        values.resize(it->size());
        for (std::size_t i = 0; ok && i < it->size(); ++i)
            ok = ToInt((*it)[i], values[i]);
    }
    if (!ok) {
        error = std::string("the member is not an array of int ") + name;
        return false;
    }
    field = std::move(values);
    return true;
}

} // namespace

UserData::UserData() {
    InitMonsterArr();
    InitSceneList();
}

void UserData::UpdateCombat() {
    int sum = 0;
    for (int id : monsterArr) {
        if (id == EmptyCell) continue;
        const auto config = ConfigData::Instance()->GetMonsterConfigByID(id);
        if (!config) {
            engine::Debug::LogError("the monster config is null " + std::to_string(id));
            continue;
        }
        sum += config->reduceValue;
    }
    combatValue = sum;
}

void UserData::SetClock(std::function<std::time_t()> clock) {
    if (!engine::World::HasCurrent()) return; // the clock belongs to a world; none, nothing to set
    engine::WorldLocal<ClockOverride>().clock = std::move(clock);
}

std::time_t UserData::Now() {
    const ClockOverride* o = engine::FindWorldLocal<ClockOverride>();
    return o && o->clock ? o->clock() : std::time(nullptr);
}

int UserData::ToTimestamp() {
    return static_cast<int>(NaiveSeconds(LocalTime(Now())) - LocalEpoch());
}

bool UserData::IsNewDay(int recordTime) {
    const std::time_t now = Now();
    const auto recordNaive = static_cast<std::time_t>(LocalEpoch() + recordTime);
    std::tm record{};
    gmtime_r(&recordNaive, &record);
    const std::tm today = LocalTime(now);
    if (record.tm_year < today.tm_year) return true;
    if (record.tm_mon < today.tm_mon) return true;
    return record.tm_mday < today.tm_mday;
}

void UserData::AddScene(int id) {
    if (!IsExistScene(id)) sceneList.push_back(id);
}

bool UserData::IsExistScene(int id) const {
    return std::find(sceneList.begin(), sceneList.end(), id) != sceneList.end();
}

void UserData::InitMonsterArr() {
    monsterArr.assign(ConstValue::InitCount, EmptyCell);
    monsterArr[11] = ConstValue::FirstWarrior;
    monsterArr[12] = ConstValue::FirstDragon;
}

void UserData::InitSceneList() {
    sceneList.assign({2});
}

std::string UserData::ToJson() const {
    RecordJson json = RecordJson::object();
    json["goldNum"] = goldNum;
    json["leftLevel"] = leftLevel;
    json["rightLevel"] = rightLevel;
    json["level"] = level;
    json["monsterArr"] = monsterArr;
    json["gameCount"] = gameCount;
    json["vibState"] = vibState;
    json["soundState"] = soundState;
    json["musicState"] = musicState;
    json["sceneId"] = sceneId;
    json["combatValue"] = combatValue;
    json["tutorialStep"] = tutorialStep;
    json["attackMaxLv"] = attackMaxLv;
    json["longMaxLv"] = longMaxLv;
    json["rateTimestamp"] = rateTimestamp;
    json["rateState"] = rateState;
    json["sceneList"] = sceneList;
    return json.dump();
}

bool UserData::FromJson(std::string_view text, UserData& out, std::string& error) {
    if (engine::NestedDeeperThan(text, MaxRecordDepth)) {
        error = "the record is nested deeper than " + std::to_string(MaxRecordDepth) + " levels";
        return false;
    }
    RecordJson json;
    try {
        json = RecordJson::parse(text);
    } catch (const RecordJson::exception& e) {
        error = e.what();
        return false;
    }
    if (!json.is_object()) {
        error = "the record is not a JSON object";
        return false;
    }

    UserData r;
    if (auto it = json.find("goldNum"); it != json.end() && !it->is_null()) {
        if (!it->is_number()) {
            error = "the member is not a number goldNum";
            return false;
        }
        r.goldNum = it->get<float>();
    }
    const bool ok =
        ReadInt(json, "leftLevel", r.leftLevel, error) && ReadInt(json, "rightLevel", r.rightLevel, error) &&
        ReadInt(json, "level", r.level, error) && ReadIntArray(json, "monsterArr", r.monsterArr, error) &&
        ReadInt(json, "gameCount", r.gameCount, error) && ReadInt(json, "vibState", r.vibState, error) &&
        ReadInt(json, "soundState", r.soundState, error) &&
        ReadInt(json, "musicState", r.musicState, error) && ReadInt(json, "sceneId", r.sceneId, error) &&
        ReadInt(json, "combatValue", r.combatValue, error) &&
        ReadInt(json, "tutorialStep", r.tutorialStep, error) &&
        ReadInt(json, "attackMaxLv", r.attackMaxLv, error) &&
        ReadInt(json, "longMaxLv", r.longMaxLv, error) &&
        ReadInt(json, "rateTimestamp", r.rateTimestamp, error) &&
        ReadInt(json, "rateState", r.rateState, error) && ReadIntArray(json, "sceneList", r.sceneList, error);
    if (!ok) return false;

    // The board always has one entry per cell; an older, shorter board gets empty cells.
    if (r.monsterArr.size() < static_cast<std::size_t>(ConstValue::InitCount))
        r.monsterArr.resize(ConstValue::InitCount, EmptyCell);
    out = std::move(r);
    return true;
}

namespace {

void Clamp(std::vector<std::string>& changes, const char* name, int& field, int low, int high) {
    const int clamped = std::clamp(field, low, high);
    if (clamped == field) return;
    changes.push_back(std::string(name) + " " + std::to_string(field) + " -> " + std::to_string(clamped));
    field = clamped;
}

} // namespace

std::vector<std::string> UserData::ClampToGame() {
    std::vector<std::string> changes;
    constexpr int IntMax = std::numeric_limits<int>::max();

    // Prices are only paid from enough gold, so the game never goes below none. (A
    // number past the float range never gets here: the parser refuses it.)
    if (goldNum < 0) {
        changes.push_back("goldNum " + std::to_string(goldNum) + " -> 0");
        goldNum = 0;
    }
    Clamp(changes, "leftLevel", leftLevel, 1, ConstValue::MaxGoldValue);
    Clamp(changes, "rightLevel", rightLevel, 1, ConstValue::MaxGoldValue);
    Clamp(changes, "level", level, 1, ConstValue::MaxLevelValue);
    // One below the top, so the count a battle adds still fits.
    Clamp(changes, "gameCount", gameCount, 0, IntMax - 1);
    Clamp(changes, "attackMaxLv", attackMaxLv, 1, ConstValue::MonsterLV);
    Clamp(changes, "longMaxLv", longMaxLv, 1, ConstValue::BossLV);

    const int step = Tutorial::Nearest(tutorialStep);
    if (step != tutorialStep) {
        changes.push_back("tutorialStep " + std::to_string(tutorialStep) + " -> " + std::to_string(step));
        tutorialStep = step;
    }

    // The board: exactly one entry per cell, each a player unit or an empty cell.
    if (monsterArr.size() != static_cast<std::size_t>(ConstValue::InitCount)) {
        changes.push_back("monsterArr of " + std::to_string(monsterArr.size()) + " cells -> " +
                          std::to_string(ConstValue::InitCount));
        monsterArr.resize(ConstValue::InitCount, EmptyCell);
    }
    for (std::size_t i = 0; i < monsterArr.size(); ++i) {
        int& id = monsterArr[i];
        if (id == EmptyCell || MergeBoard::IsPlayerUnit(id)) continue;
        changes.push_back("monsterArr[" + std::to_string(i) + "] " + std::to_string(id) + " -> -1");
        id = EmptyCell;
    }
    return changes;
}
