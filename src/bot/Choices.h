#pragma once
// The bot's decisions as plain functions of what it sees: the board's unit ids (-1 for
// a free cell), what the unit table says of an id, which buttons a finger could tap and
// the numbers the labels show. AutoPlayer gathers those from the running game and acts
// on the answer; tests ask the same questions of small boards.

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bot {

/// Unit id ranges: dragons (melee) and warriors (archers), first level first.
inline constexpr int kFirstDragon = 1;
inline constexpr int kLastDragon = 50;
inline constexpr int kFirstWarrior = 51;
inline constexpr int kLastWarrior = 100;

/// The kinds of player the bot can play as.
enum class Profile {
    Careful, ///< merges every pair, buys the unit that helps most, spends all its gold
    Casual,  ///< merges some pairs, buys either unit, sometimes fights with gold left
    Hurried, ///< one purchase into a free cell, then straight to the battle
    AdLover, ///< plays as Careful and takes every rewarded advertisement offered
};

inline constexpr Profile kProfiles[] = {Profile::Careful, Profile::Casual, Profile::Hurried,
                                        Profile::AdLover};

/// "careful", "casual", "hurried", "ads".
const char* ProfileName(Profile profile);
std::optional<Profile> ProfileNamed(std::string_view name);

/// How a profile plays, as chances per look at the board and a thumb's pace.
struct Habits {
    double mergeChance = 1;      ///< a pair seen is merged now; otherwise the phase goes on without it
    double randomBuyChance = 0;  ///< buys one of the two units at random instead of the best
    double slipChance = 0;       ///< buys the other unit by mistake
    double earlyStartChance = 0; ///< a preparation phase ends after 0 to 2 purchases, gold or not
    int purchasesPerPhase = -1;  ///< at most this many purchases before a battle; -1: no limit
    bool everyAd = false;        ///< takes every rewarded offer (purchases and the wheel)
    int minDelayFrames = 6;      ///< frames between two actions, drawn evenly from this range
    int maxDelayFrames = 6;
};

const Habits& HabitsOf(Profile profile);

/// The bot's own dice: seeded by the run's seed and the profile, so two seeds play two
/// campaigns, and independent of the engine's random numbers.
class Dice {
public:
    Dice(uint32_t seed, Profile profile);
    /// Evenly in [0, 1).
    double Roll();
    /// Evenly in [lo, hi].
    int Between(int lo, int hi);
    bool Chance(double p) { return p > 0 && Roll() < p; }

private:
    std::mt19937_64 engine_;
};

/// A drag from one cell onto another.
struct Move {
    int from = -1;
    int to = -1;
    bool operator==(const Move&) const = default;
};

/// One way to buy units: the button, the label showing its gold price, the unit and how
/// many come (more than one: the rewarded-advertisement purchase, which costs no gold).
struct Offer {
    const char* button;
    const char* price;
    int id;
    int count;
};

/// The four purchases of the main screen: a dragon or a warrior, for gold or for a video.
std::span<const Offer> Offers();

/// The lowest equal pair of units that can still level up, the later cell dragged onto
/// the earlier one; none when no pair merges.
std::optional<Move> ChooseMerge(const std::vector<int>& board, const std::function<bool(int id)>& canMerge);

struct PurchaseSight {
    /// Whether a finger could tap the button now; asked only of offers still in play.
    std::function<bool(const std::string& button)> shown;
    /// The gold a price label shows, if it shows a number.
    std::function<std::optional<double>(const std::string& label)> price;
    /// What a unit adds to a fight (health times damage, at least 1).
    std::function<double(int id)> power;
};

/// The purchase that helps most: one that completes a pair first, then power per gold,
/// a video weighed as three times the gold price. Nothing on a full board or at the
/// tutorial's first step (its first move must be a drag); a video only when ads are
/// wanted and two cells are free for its units.
const Offer* ChoosePurchase(const std::vector<int>& board, int tutorialStep, bool adsWanted,
                            const PurchaseSight& sight);

/// The purchase a profile makes: the best one (ChoosePurchase), or by its habits either
/// gold unit at random or the other one by a slip; a profile that takes every ad buys
/// with a video whenever one is shown (ads wanted, two free cells). Nothing where
/// ChoosePurchase buys nothing; during the tutorial always the best.
const Offer* ChoosePurchaseAs(const Habits& habits, Dice& dice, const std::vector<int>& board,
                              int tutorialStep, bool adsWanted, const PurchaseSight& sight);

/// Whether the board is stuck: every cell holds a unit and no equal pair can merge.
bool BoardStuck(const std::vector<int>& board, const std::function<bool(int id)>& canMerge);

/// On a stuck board, the cell of the weakest unit (the first of equals) to hand back to
/// the recycle target for gold, passing over first-level units while there are others:
/// the purchase that refills the cell then pairs with the first-level unit left and sets
/// off a chain of merges, where recycling the first-level unit itself would only be
/// bought back. None on a board that is not stuck.
std::optional<int> ChooseRecycle(const std::vector<int>& board, const std::function<bool(int id)>& canMerge,
                                 const std::function<double(int id)>& power);

/// A drag of the first unit onto the first free cell (what the tutorial's drag steps
/// ask for); none without a unit or a free cell.
std::optional<Move> ChooseDragToFreeCell(const std::vector<int>& board);

/// Whether the tutorial lets the battle start at this step.
bool TutorialAllowsBattle(int tutorialStep);

/// The button that closes or answers a popup panel; null for a panel the bot leaves be.
const char* PopupAnswer(const std::string& panel);

/// What the result screen shows and what the bot did there so far.
struct ResultSight {
    bool takeAds = true;
    bool claimTapped = false;
    int frames = 0;              ///< frames since the result screen opened
    int claimFrame = 0;          ///< the frame the claim was tapped
    std::optional<double> gold;  ///< the battle's gold
    std::optional<double> bonus; ///< the gold the wheel's pointer offers now
};

enum class ResultAnswer { Wait, Claim, Decline };

/// Claim when the wheel offers five times the gold (or after a while of waiting),
/// decline without ads, with nothing to win, or when a claimed video never paid.
ResultAnswer AnswerResultScreen(const ResultSight& sight);

} // namespace bot
