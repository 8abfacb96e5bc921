#pragma once
// The autoplay bot: plays the game by itself through the driver's pointer paths only
// (taps at the buttons' screen positions, drags from cell to cell or onto the recycle
// target), reading what a player would see, with a thumb's short random pause between
// two actions. It merges equal pairs, buys units, starts the battle when nothing is left
// to do, recycles its weakest unit when the board is stuck, claims or declines on the
// result screen and answers popups. How it merges, buys and hurries is its profile's
// (Choices.h), drawn from its own dice; rewarded advertisements are taken or skipped by
// its policy, and always taken by the profile that loves them.
//
// Frame rule: call BetweenFrames before every frame; the bot acts only while its
// driver is idle, so one tap or drag runs at a time.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "bot/Choices.h"
#include "driver/Driver.h"
#include "engine/Math.h"

namespace bot {

struct BotOptions {
    /// Take rewarded advertisements (two units for one ad, the wheel's bonus).
    bool takeAds = true;
    Profile profile = Profile::Careful;
    /// Seeds the bot's dice (its choices and pauses).
    uint32_t seed = 1;
};

class AutoPlayer {
public:
    explicit AutoPlayer(BotOptions options = {});

    /// The bot's share of the frame loop.
    void BetweenFrames();
    /// One line: levels won and lost, gold, highest dragon and warrior, battles fought
    /// and simulated time.
    std::string Summary() const;

    int battles() const { return battles_; }
    /// Rewarded advertisements that paid: purchases that delivered and bonuses claimed.
    int adsTaken() const { return adsTaken_; }
    /// Units handed back through the recycle target.
    int recycled() const { return recycled_; }
    int wins() const { return wins_; }
    int losses() const { return losses_; }

private:
    void Watch();
    /// Writes the battle just ended as one "autoplay-battle {json}" line on standard
    /// error, for the balance simulator.
    void RecordBattle(bool won);
    void OpenFigures();
    void CloseFigures();
    void Decide();
    bool AnswerPopup(const std::string& top);
    void PlayResultScreen();
    void PlayBoard();
    /// Taps the named object if a finger can see it; false otherwise.
    bool TapIfShown(const std::string& name);
    /// Whether a finger could tap it: active, grown and slid onto the screen, enabled.
    bool Shown(const std::string& name) const;
    void Drag(int from, int to);
    /// Presses the cell's unit, carries it over the recycle target and lets go there.
    bool DragToRecycle(int cell);
    void Act(const nlohmann::ordered_json& command);

    BotOptions options_;
    Habits habits_;
    Dice dice_;
    driver::Driver driver_;
    /// Pointer steps of a gesture under way, one per frame.
    std::deque<nlohmann::ordered_json> gesture_;
    int recycled_ = 0;
    int recycleWait_ = -1; // looks since the drag onto the recycle target; -1 while none waits
    int targetWait_ = 0;   // looks at a stuck board while the recycle target is not yet still
    bool framesRan_ = false;
    int settle_ = 0;
    // What the bot saw, for the summary.
    std::string lastState_ = "None";
    int battles_ = 0, wins_ = 0, losses_ = 0;
    int highestDragon_ = 0, highestWarrior_ = 0;
    int adsTaken_ = 0;
    /// A battle won whose level has not been raised yet (that happens as the result
    /// screen opens, two seconds later): the summary counts levels passed.
    bool winPending_ = false;
    /// The battle under way, as the balance record needs it: the preparation phase's
    /// start and the battle's opening figures.
    struct BattleFigures {
        int level = 0;
        double readyTime = 0, startTime = 0;
        float goldReady = 0, goldStart = 0;
        float cheapest = 0;
        int freeReady = 0;
        int combat = 0, userHp = 0, bossHp = 0, bossAttack = 0, bossCount = 0;
        int dragon = 0, warrior = 0;
        std::vector<int> board; ///< the cells as the battle began
        int adsBefore = 0;
    } figures_;
    bool noTapped_ = false;
    // The current result screen and preparation phase.
    int resultFrames_ = 0;
    bool claimTapped_ = false;
    int claimFrame_ = 0;
    int startTaps_ = 0; // start taps in this preparation phase that did not start a battle
    // This preparation phase's habits: purchases made and allowed (-1: any), and whether
    // the bot has let the pairs it sees be.
    int purchases_ = 0;
    int purchaseLimit_ = -1;
    bool mergesLeft_ = false;
    // Advertisement purchases of this preparation phase: one waits for its units.
    int adTries_ = 0;
    int adWaitFrames_ = -1; // frames since the last ad tap; -1 while none waits
    int adUnitsBefore_ = 0;
    bool adsFailed_ = false;
    int frame_ = 0;
    /// Where each button was last seen and since which frame: a button is tapped only
    /// once it holds still (opening animations move it).
    struct Seen {
        engine::Vector2 centre;
        int since = 0;
    };
    mutable std::map<std::string, Seen> seen_;
};

} // namespace bot
