#include "bot/AutoPlayer.h"

#include "bot/Choices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>

#include "battle/Monster.h"
#include "battle/RegionCtrl.h"
#include "config/ConfigData.h"
#include "core/ConstValue.h"
#include "driver/GameReader.h"
#include "engine/Application.h"
#include "engine/Button.h"
#include "engine/Debug.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "player/UserdataCtrl.h"

using driver::GameReader;
using json = nlohmann::ordered_json;

namespace bot {

namespace {

/// Frames an advertisement purchase may take before the bot stops asking for ads.
constexpr int kAdPatienceFrames = 600;
/// Advertisement purchases per preparation phase: battles pay better than videos.
constexpr int kAdTriesPerPhase = 2;
/// Pointer moves of a drag onto the recycle target.
constexpr int kGestureMoves = 8;
/// Looks at the board the bot waits for the recycle target or its confirmation.
constexpr int kRecyclePatience = 120;
/// Frames a button must hold still, and how far it may move meanwhile (pixels).
constexpr int kStillFrames = 4;
constexpr float kStillPixels = 2;

/// A number shown by a text label ("+120", "35", "12.5K", "1.2M"); none without one.
std::optional<double> ShownNumber(const std::string& name) {
    engine::GameObject* go = GameReader::FindByName(name);
    auto* text = go ? go->GetComponent<engine::Text>() : nullptr;
    if (!text) return std::nullopt;
    const std::string& s = text->text();
    size_t start = s.find_first_of("0123456789");
    if (start == std::string::npos) return std::nullopt;
    char* end = nullptr;
    double value = std::strtod(s.c_str() + start, &end);
    if (*end == 'K') return value * 1e3;
    if (*end == 'M') return value * 1e6;
    return value;
}

/// What a unit adds to a fight: health times damage, from the unit table.
double Power(int id) {
    if (!ConfigData::HasInstance()) return 1;
    auto config = ConfigData::Instance()->GetMonsterConfigByID(id);
    return config ? std::max(1.0, static_cast<double>(config->bloodValue) * config->reduceValue) : 1;
}

/// Gold as the record keeps it: to a hundredth, so float noise stays out of the file.
double Money(float gold) {
    return std::round(static_cast<double>(gold) * 100) / 100;
}

bool CanMerge(int id) {
    if (id < 0 || !ConfigData::HasInstance()) return false;
    auto config = ConfigData::Instance()->GetMonsterConfigByID(id);
    return config && config->nextLevelId != -1;
}

} // namespace

AutoPlayer::AutoPlayer(BotOptions options)
    : options_(options), habits_(HabitsOf(options.profile)), dice_(options.seed, options.profile) {
    if (habits_.everyAd) options_.takeAds = true;
}

void AutoPlayer::BetweenFrames() {
    if (framesRan_) {
        ++frame_;
        driver_.AfterFrame();
        Watch();
    }
    framesRan_ = true;
    // A refused move (a button that went away meanwhile) is looked at again next time.
    if (auto reply = driver_.TakeReply(); reply && !(*reply)["ok"].get<bool>())
        engine::Debug::LogWarning("autoplay: " + (*reply)["error"].get<std::string>());
    if (driver_.Busy()) return;
    if (!gesture_.empty()) {
        json step = std::move(gesture_.front());
        gesture_.pop_front();
        driver_.Submit(step);
        if (gesture_.empty()) settle_ = dice_.Between(habits_.minDelayFrames, habits_.maxDelayFrames);
        return;
    }
    if (settle_ > 0) {
        --settle_;
        return;
    }
    Decide();
}

void AutoPlayer::Watch() {
    const std::string state = GameReader::GameStateName();
    if (state == "Over" && lastState_ != "Over" && RegionCtrl::HasInstance()) {
        ++battles_;
        bool won = RegionCtrl::Instance()->winMonster == MonsterType::Enemy;
        won ? ++wins_ : ++losses_;
        winPending_ = won;
        engine::Debug::Log(fmt::format("autoplay: battle {} {}", battles_, won ? "won" : "lost"));
        RecordBattle(won);
    }
    if (state == "Ready" && lastState_ != "Ready") {
        startTaps_ = 0;
        purchases_ = 0;
        mergesLeft_ = false;
        purchaseLimit_ = habits_.purchasesPerPhase;
        if (dice_.Chance(habits_.earlyStartChance)) purchaseLimit_ = dice_.Between(0, 2);
        adTries_ = 0;
        adWaitFrames_ = -1;
        adsFailed_ = false;
        OpenFigures();
    }
    // The battle's opening figures, on the first frame after the preparation phase.
    if (lastState_ == "Ready" && state != "Ready") CloseFigures();
    if (adWaitFrames_ >= 0) ++adWaitFrames_;
    lastState_ = state;
    if (GameReader::IsPanelOpen("CelebratePanel")) {
        // The result screen opens as the won level is raised.
        winPending_ = false;
        ++resultFrames_;
    } else {
        // A claim that was not given up on with the "no" button paid its bonus.
        if (resultFrames_ > 0 && claimTapped_ && !noTapped_) ++adsTaken_;
        resultFrames_ = 0;
        claimTapped_ = false;
        noTapped_ = false;
    }
    for (int id : GameReader::Board()) {
        if (id >= kFirstDragon && id <= kLastDragon) highestDragon_ = std::max(highestDragon_, id);
        if (id >= kFirstWarrior && id <= kLastWarrior)
            highestWarrior_ = std::max(highestWarrior_, id - kLastDragon);
    }
}

void AutoPlayer::Decide() {
    auto panels = GameReader::OpenPanels();
    // The tip toast goes by itself; the panel under it is the one to play.
    std::erase_if(panels, [](const driver::OpenPanel& p) { return p.type == "TipPanel"; });
    if (panels.empty()) return;
    const std::string top = panels.back().type;
    if (top == "LoadingPanel") {
        TapIfShown("LoginBtn");
        return;
    }
    if (top == "CelebratePanel") {
        PlayResultScreen();
        return;
    }
    if (top == "GamePanel") {
        if (GameReader::GameStateName() == "Ready") PlayBoard();
        return;
    }
    AnswerPopup(top);
}

bool AutoPlayer::AnswerPopup(const std::string& top) {
    const char* answer = PopupAnswer(top);
    return answer && TapIfShown(answer);
}

void AutoPlayer::PlayResultScreen() {
    ResultSight sight{options_.takeAds, claimTapped_, resultFrames_, claimFrame_};
    // The labels matter only while a claim is still to be made.
    if (options_.takeAds && !claimTapped_) {
        sight.gold = ShownNumber("GoldNum");
        sight.bonus = ShownNumber("GoldText");
    }
    switch (AnswerResultScreen(sight)) {
    case ResultAnswer::Claim:
        if (TapIfShown("ClaimBtn")) {
            claimTapped_ = true;
            claimFrame_ = resultFrames_;
        }
        break;
    case ResultAnswer::Decline: // the "no" button, once it shows
        noTapped_ = TapIfShown("NoBtn") || noTapped_;
        break;
    case ResultAnswer::Wait:
        break;
    }
}

void AutoPlayer::PlayBoard() {
    const std::vector<int> board = GameReader::Board();
    const int step = UserdataCtrl::HasInstance() ? UserdataCtrl::Instance()->TutorialStep() : 6;
    const int units = static_cast<int>(board.size() - std::count(board.begin(), board.end(), -1));

    // An advertisement purchase under way: wait for its units, or give ads up for now.
    if (adWaitFrames_ >= 0) {
        if (units > adUnitsBefore_) {
            adWaitFrames_ = -1;
            ++adsTaken_;
        } else if (adWaitFrames_ > kAdPatienceFrames) {
            adWaitFrames_ = -1;
            adsFailed_ = true;
        } else {
            return;
        }
    }

    // A recycling asked about: confirm it once the confirmation holds still.
    if (recycleWait_ >= 0) {
        if (TapIfShown("RecycleOkBtn")) {
            ++recycled_;
            recycleWait_ = -1;
            return;
        }
        if (++recycleWait_ < kRecyclePatience) return;
        recycleWait_ = -1;
    }

    // 1. Merge the lowest equal pair, unless the profile lets this phase's pairs be.
    const bool habitsApply = step >= 6;
    if (auto merge = mergesLeft_ ? std::nullopt : ChooseMerge(board, CanMerge)) {
        if (!habitsApply || dice_.Chance(habits_.mergeChance)) {
            Drag(merge->from, merge->to);
            return;
        }
        mergesLeft_ = true;
    }

    // A stuck board: hand the weakest unit back for gold and a free cell.
    // The target shows once the board is stuck and is tapped once it holds still: wait
    // for it rather than fight on a board that cannot change.
    if (auto cell = habitsApply ? ChooseRecycle(board, CanMerge, Power) : std::nullopt) {
        if (DragToRecycle(*cell)) {
            recycleWait_ = 0;
            return;
        }
        if (++targetWait_ < kRecyclePatience) return;
    }
    targetWait_ = 0;

    // 2. Buy, as the profile does.
    const bool adsWanted =
        options_.takeAds && !adsFailed_ && (habits_.everyAd || adTries_ < kAdTriesPerPhase);
    const bool mayBuy = !habitsApply || purchaseLimit_ < 0 || purchases_ < purchaseLimit_;
    const PurchaseSight sight{[this](const std::string& button) { return Shown(button); }, ShownNumber,
                              Power};
    if (const Offer* offer =
            mayBuy ? ChoosePurchaseAs(habits_, dice_, board, step, adsWanted, sight) : nullptr) {
        if (TapIfShown(offer->button)) ++purchases_;
        if (offer->count > 1) {
            ++adTries_;
            adWaitFrames_ = 0;
            adUnitsBefore_ = units;
        }
        return;
    }

    // 3. Nothing to merge or buy: the battle.
    if (TutorialAllowsBattle(step)) {
        if (startTaps_ < 3 && TapIfShown("StartBtn")) {
            ++startTaps_;
            return;
        }
    }

    // 4. The tutorial asks for a drag: move a unit to a free cell.
    if (step == 0 || step == 2 || startTaps_ >= 3) {
        if (auto move = ChooseDragToFreeCell(board)) {
            Drag(move->from, move->to);
            startTaps_ = 0;
        }
    }
}

void AutoPlayer::OpenFigures() {
    figures_ = {};
    figures_.readyTime = engine::Time::realtimeSinceStartup();
    figures_.adsBefore = adsTaken_;
    if (!UserdataCtrl::HasInstance()) return;
    auto* user = UserdataCtrl::Instance();
    figures_.level = user->Level();
    figures_.goldReady = user->GoldCost();
    // The buy buttons' prices as the main screen will show them this phase.
    auto price = [&](int stored, bool dragon) {
        int level = std::min(ConstValue::MaxGoldValue, std::max(stored, user->Level()));
        auto row =
            ConfigData::HasInstance() ? ConfigData::Instance()->GetMonsterConstConfigByLevel(level) : nullptr;
        return row ? (dragon ? row->attackCost : row->longCost) : 0.0f;
    };
    figures_.cheapest = std::min(price(user->LeftLevel(), true), price(user->RightLevel(), false));
    const std::vector<int> board = GameReader::Board();
    figures_.freeReady = static_cast<int>(std::count(board.begin(), board.end(), -1));
}

void AutoPlayer::CloseFigures() {
    figures_.startTime = engine::Time::realtimeSinceStartup();
    if (UserdataCtrl::HasInstance()) {
        figures_.goldStart = UserdataCtrl::Instance()->GoldCost();
        figures_.combat = UserdataCtrl::Instance()->CombatValue();
    }
    if (RegionCtrl::HasInstance()) {
        auto* region = RegionCtrl::Instance();
        figures_.userHp = region->UserBlood();
        figures_.bossHp = region->BossBlood();
        for (const auto& unit : region->bossMonsterList) {
            if (!unit || !unit->monsterConfig()) continue;
            figures_.bossAttack += unit->monsterConfig()->reduceValue;
            ++figures_.bossCount;
        }
    }
    figures_.board = GameReader::Board();
    for (int id : figures_.board) {
        if (id >= kFirstDragon && id <= kLastDragon) figures_.dragon = std::max(figures_.dragon, id);
        if (id >= kFirstWarrior && id <= kLastWarrior)
            figures_.warrior = std::max(figures_.warrior, id - kLastDragon);
    }
}

void AutoPlayer::RecordBattle(bool won) {
    json record = {{"battle", battles_},
                   {"level", figures_.level},
                   {"won", won},
                   {"readyTime", GameReader::Seconds(static_cast<float>(figures_.readyTime))},
                   {"startTime", GameReader::Seconds(static_cast<float>(figures_.startTime))},
                   {"endTime", GameReader::Seconds(engine::Time::realtimeSinceStartup())},
                   {"goldReady", Money(figures_.goldReady)},
                   {"goldStart", Money(figures_.goldStart)},
                   {"cheapest", Money(figures_.cheapest)},
                   {"freeCells", figures_.freeReady},
                   {"combat", figures_.combat},
                   {"userHp", figures_.userHp},
                   {"bossHp", figures_.bossHp},
                   {"bossAttack", figures_.bossAttack},
                   {"bossCount", figures_.bossCount},
                   {"battleGold", RegionCtrl::HasInstance() ? RegionCtrl::Instance()->DropGold() : 0},
                   {"dragon", figures_.dragon},
                   {"warrior", figures_.warrior},
                   {"board", figures_.board},
                   {"ads", adsTaken_ - figures_.adsBefore},
                   {"recycled", recycled_},
                   {"adsTotal", adsTaken_}};
    std::fprintf(stderr, "autoplay-battle %s\n", record.dump().c_str());
    std::fflush(stderr);
}

bool AutoPlayer::TapIfShown(const std::string& name) {
    if (!Shown(name)) return false;
    Act({{"cmd", "tap"}, {"name", name}});
    return true;
}

bool AutoPlayer::Shown(const std::string& name) const {
    engine::GameObject* go = GameReader::FindByName(name);
    if (!go) return false;
    auto rect = GameReader::ScreenRect(go);
    // Still growing from nothing, or not yet slid onto the screen: not for a finger.
    if (!rect || rect->width < 8 || rect->height < 8) return false;
    engine::Vector2 c = rect->center();
    if (c.x < 0 || c.y < 0 || c.x >= engine::Screen::width() || c.y >= engine::Screen::height()) return false;
    if (auto* button = go->GetComponent<engine::Button>();
        button && (!button->interactable || !button->enabled()))
        return false;
    Seen& seen = seen_[name];
    if ((seen.centre - c).sqrMagnitude() > kStillPixels * kStillPixels || seen.since == 0) {
        seen = {c, frame_ + 1};
        return false;
    }
    return frame_ + 1 - seen.since >= kStillFrames;
}

void AutoPlayer::Drag(int from, int to) {
    Act({{"cmd", "drag"}, {"from", from}, {"to", to}});
}

bool AutoPlayer::DragToRecycle(int cell) {
    if (!Shown("RecycleBtn")) return false;
    auto from = GameReader::CellScreenPoint(cell);
    auto target = GameReader::ScreenRect(GameReader::FindByName("RecycleBtn"));
    if (!from || !target) return false;
    const engine::Vector2 a = *from, b = target->center();
    auto point = [](const char* action, engine::Vector2 p) {
        return json{{"cmd", "pointer"}, {"action", action}, {"x", p.x}, {"y", p.y}};
    };
    gesture_.push_back(point("down", a));
    for (int i = 1; i <= kGestureMoves; ++i)
        gesture_.push_back(point("move", a + (b - a) * (static_cast<float>(i) / kGestureMoves)));
    gesture_.push_back(point("up", b));
    return true;
}

void AutoPlayer::Act(const json& command) {
    driver_.Submit(command);
    settle_ = dice_.Between(habits_.minDelayFrames, habits_.maxDelayFrames);
}

std::string AutoPlayer::Summary() const {
    int level = UserdataCtrl::HasInstance() ? UserdataCtrl::Instance()->Level() : 0;
    float gold = UserdataCtrl::HasInstance() ? UserdataCtrl::Instance()->GoldCost() : 0;
    return fmt::format(
        "autoplay: levels won {} lost {}, level {}, gold {:.7g}, highest dragon {} warrior {}, "
        "battles {}, recycled {}, simulated time {:.1f} s",
        wins_ - (winPending_ ? 1 : 0), losses_, level, gold, highestDragon_, highestWarrior_, battles_,
        recycled_, engine::Time::realtimeSinceStartup());
}

} // namespace bot
