#pragma once
// The bot's decisions as plain functions of what it sees: the board's unit ids (-1 for
// a free cell), what the unit table says of an id, which buttons a finger could tap and
// the numbers the labels show. AutoPlayer gathers those from the running game and acts
// on the answer; tests ask the same questions of small boards.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace bot {

/// Unit id ranges: dragons (melee) and warriors (archers), first level first.
inline constexpr int kFirstDragon = 1;
inline constexpr int kLastDragon = 50;
inline constexpr int kFirstWarrior = 51;
inline constexpr int kLastWarrior = 100;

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
