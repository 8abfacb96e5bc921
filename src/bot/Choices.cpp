/*
 * Decides the bot's merges, purchases, recycling and answers to screens from plain values and
 * callbacks, and keeps no state between calls apart from the dice a caller passes in. Buying runs
 * in two layers: a scoring pass finds the best offer, then the profile's habits may swap it for
 * another one. Recycling builds on the stuck-board test, which in turn asks the merge search for a
 * pair. Free cells are -1 throughout, and an empty optional or a null pointer means there is
 * nothing to do.
 */
#include "bot/Choices.h"

#include <algorithm>

namespace bot {

namespace {

/// Frames the bot waits on the result screen for the wheel's best multiplier.
constexpr int kWheelPatienceFrames = 240;
/// Frames after a claim before the bot gives up on the advertisement and declines.
constexpr int kClaimPatienceFrames = 900;

// Row order matters: equal scores keep the earlier row, and the first video row shown is the one
// an ad-loving profile takes. A count above 1 marks a video. Video rows read the price label of
// the gold offer for the same unit.
constexpr Offer kOffers[] = {{"AttackBtn", "AttackGold", kFirstDragon, 1},
                             {"LongBtn", "LongGold", kFirstWarrior, 1},
                             {"AttackADBtn", "AttackGold", kFirstDragon, 2},
                             {"LongADBtn", "LongGold", kFirstWarrior, 2}};

} // namespace

const char* ProfileName(Profile profile) {
    switch (profile) {
    case Profile::Careful:
        return "careful";
    case Profile::Casual:
        return "casual";
    case Profile::Hurried:
        return "hurried";
    case Profile::AdLover:
        return "ads";
    }
    return "careful";
}

std::optional<Profile> ProfileNamed(std::string_view name) {
    for (Profile p : kProfiles)
        if (name == ProfileName(p)) return p;
    return std::nullopt;
}

const Habits& HabitsOf(Profile profile) {
    // Delays in frames of a 60 Hz clock: a thumb takes a fifth to half a second between
    // moves, a hurried one less, a casual one more.
    static const Habits careful{1, 0, 0.05, 0, -1, false, 12, 30};
    // Values follow the field order of Habits, so a field inserted there shifts them all.
    static const Habits casual{0.6, 0.5, 0.05, 0.15, -1, false, 15, 60};
    static const Habits hurried{1, 0, 0.05, 0, 1, false, 6, 18};
    static const Habits adLover{1, 0, 0.05, 0, -1, true, 12, 30};
    switch (profile) {
    case Profile::Careful:
        return careful;
    case Profile::Casual:
        return casual;
    case Profile::Hurried:
        return hurried;
    case Profile::AdLover:
        return adLover;
    }
    return careful;
}

// The profile is mixed into the seed, so one seed gives each profile its own sequence.
Dice::Dice(uint32_t seed, Profile profile) {
    std::seed_seq seq{seed, static_cast<uint32_t>(profile) + 1};
    engine_.seed(seq);
}

double Dice::Roll() {
    // The top 53 bits: the same numbers on every standard library.
    return static_cast<double>(engine_() >> 11) * 0x1.0p-53;
}

// Roll stays below 1, so hi is reachable but never passed: for 12 to 30, a roll of 0.5 gives 12 +
// int(9.5) = 21. An empty or single-value range returns lo without using up a roll.
int Dice::Between(int lo, int hi) {
    if (hi <= lo) return lo;
    return lo + static_cast<int>(Roll() * (hi - lo + 1));
}

std::span<const Offer> Offers() {
    return kOffers;
}

// Compares every pair of cells. The strict comparison keeps the first pair found among equal ids:
// {3,1,3,1} first yields 2 onto 0, then the lower id replaces it with 3 onto 1.
std::optional<Move> ChooseMerge(const std::vector<int>& board, const std::function<bool(int id)>& canMerge) {
    std::optional<Move> best;
    for (size_t i = 0; i < board.size(); ++i)
        for (size_t j = i + 1; j < board.size(); ++j)
            if (board[i] == board[j] && board[i] >= 0 && canMerge(board[i]) &&
                (!best || board[i] < board[best->to]))
                best = Move{static_cast<int>(j), static_cast<int>(i)};
    return best;
}

const Offer* ChoosePurchase(const std::vector<int>& board, int tutorialStep, bool adsWanted,
                            const PurchaseSight& sight) {
    const int free = static_cast<int>(std::count(board.begin(), board.end(), -1));
    if (tutorialStep == 0 || free == 0) return nullptr;
    const Offer* best = nullptr;
    double bestScore = -1;
    for (const Offer& o : kOffers) {
        const bool video = o.count > 1;
        if ((video && (!adsWanted || free < 2)) || !sight.shown(o.button)) continue;
        const int have = static_cast<int>(std::count(board.begin(), board.end(), o.id));
        // An unreadable price counts as 1, and the floor of 1 keeps the division below from
        // meeting zero.
        const double price = std::max(1.0, sight.price(o.price).value_or(1));
        // An advertisement costs no gold but a whole video: weigh it as dear.
        const double cost = video ? price * 3 : price;
        // An even total after buying earns the pair bonus: owning one unit favours the single
        // purchase, owning none favours the video's two. Without a bonus on either side, power 500
        // at price 100 scores 5 for gold and 3.33 for the video.
        const double score = ((have + o.count) % 2 == 0 ? 1000 : 0) + sight.power(o.id) * o.count / cost;
        if (score > bestScore) {
            bestScore = score;
            best = &o;
        }
    }
    return best;
}

const Offer* ChoosePurchaseAs(const Habits& habits, Dice& dice, const std::vector<int>& board,
                              int tutorialStep, bool adsWanted, const PurchaseSight& sight) {
    const Offer* best = ChoosePurchase(board, tutorialStep, adsWanted, sight);
    if (!best) return nullptr;
    // The tutorial names its purchase; habits start once it is over.
    if (tutorialStep < 6) return best;
    const int free = static_cast<int>(std::count(board.begin(), board.end(), -1));
    // Here a shown video replaces a gold choice even if it completes no pair.
    if (habits.everyAd && adsWanted && best->count == 1 && free >= 2)
        for (const Offer& o : kOffers)
            if (o.count > 1 && sight.shown(o.button)) return &o;
    std::vector<const Offer*> others;
    for (const Offer& o : kOffers)
        if (&o != best && o.count == 1 && sight.shown(o.button)) others.push_back(&o);
    const bool gold = best->count == 1;
    // With both gold units shown, Casual buys the other one in 0.5 * 0.5 + 0.5 * 0.05 = 27.5% of
    // cases. If the best is the only one shown, the random pick has one entry and returns it.
    if (gold && dice.Chance(habits.randomBuyChance)) {
        others.push_back(best);
        return others[static_cast<size_t>(dice.Between(0, static_cast<int>(others.size()) - 1))];
    }
    if (gold && !others.empty() && dice.Chance(habits.slipChance)) return others.front();
    return best;
}

bool BoardStuck(const std::vector<int>& board, const std::function<bool(int id)>& canMerge) {
    if (board.empty() || std::count(board.begin(), board.end(), -1) > 0) return false;
    return !ChooseMerge(board, canMerge);
}

// In a stuck {1,51,4,3} only 4 and 3 are compared by power; in {1,51} both are, since nothing else
// could go.
std::optional<int> ChooseRecycle(const std::vector<int>& board, const std::function<bool(int id)>& canMerge,
                                 const std::function<double(int id)>& power) {
    if (!BoardStuck(board, canMerge)) return std::nullopt;
    auto first = [](int id) { return id == kFirstDragon || id == kFirstWarrior; };
    const bool others = std::any_of(board.begin(), board.end(), [&](int id) { return !first(id); });
    std::optional<int> weakest;
    for (size_t i = 0; i < board.size(); ++i) {
        if (others && first(board[i])) continue;
        if (!weakest || power(board[i]) < power(board[*weakest])) weakest = static_cast<int>(i);
    }
    return weakest;
}

std::optional<Move> ChooseDragToFreeCell(const std::vector<int>& board) {
    auto unit = std::find_if(board.begin(), board.end(), [](int id) { return id != -1; });
    auto empty = std::find(board.begin(), board.end(), -1);
    if (unit == board.end() || empty == board.end()) return std::nullopt;
    return Move{static_cast<int>(unit - board.begin()), static_cast<int>(empty - board.begin())};
}

// Steps 4 and 5 hold the battle back again after step 3 has allowed it.
bool TutorialAllowsBattle(int tutorialStep) {
    return tutorialStep == 3 || tutorialStep >= 6;
}

const char* PopupAnswer(const std::string& panel) {
    if (panel == "MonsterPanel") return "ContinueBtn";
    if (panel == "NetworkPanel") return "AgainBtn";
    if (panel == "RatePanel" || panel == "SettingPanel" || panel == "CardPanel" || panel == "CardADPanel" ||
        panel == "ScenePanel")
        return "CloseBtn";
    return nullptr;
}

// Before a claim, 100 gold is claimed once the bonus reaches 500, or from frame 241 whatever the
// wheel shows, even with unreadable labels. Zero gold falls through to Decline. After a claim at
// frame 100, the bot waits through frame 1000 and declines from 1001.
ResultAnswer AnswerResultScreen(const ResultSight& s) {
    if (s.takeAds && !s.claimTapped) {
        const bool nothingToWin = s.gold && *s.gold <= 0;
        const bool best = s.gold && s.bonus && *s.gold > 0 && *s.bonus >= 5 * *s.gold;
        if (!nothingToWin)
            return best || s.frames > kWheelPatienceFrames ? ResultAnswer::Claim : ResultAnswer::Wait;
    }
    if (!s.takeAds || !s.claimTapped || s.frames - s.claimFrame > kClaimPatienceFrames)
        return ResultAnswer::Decline;
    return ResultAnswer::Wait;
}

} // namespace bot
