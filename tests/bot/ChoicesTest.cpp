// The bot's decisions on small boards, without a game: what it merges, what it buys and
// how it answers popups and the result screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "bot/Choices.h"

using namespace bot;

namespace {

// A board is a list of unit ids indexed by cell number, with this value marking the cells that
// hold nothing.
constexpr int F = -1; // a free cell
constexpr int D = kFirstDragon;
constexpr int W = kFirstWarrior;
constexpr int kTopDragon = 9; // the table's last level in these boards: it merges no further

// Handed to the choosers in place of the real table: every id except the top one may merge.
bool CanMerge(int id) {
    return id != kTopDragon;
}

TEST(ChoicesTest, MergeTakesTheLowestEqualPairLaterCellOntoEarlier) {
    // A Move is the source cell, then the destination. In {5, 2, 5, 2} both ids pair up, and the
    // lower id wins: cell 3 goes onto cell 1. The third of three equal units stays where it is.
    struct Case {
        const char* what;
        std::vector<int> board;
        std::optional<Move> move;
    } cases[] = {
        {"no pair", {D, W, 2, F, F}, std::nullopt},
        {"free cells are no pair", {F, F, F}, std::nullopt},
        {"one pair", {F, F, F, W, F, F, F, W}, Move{7, 3}},
        {"the lower of two pairs", {5, 2, 5, 2}, Move{3, 1}},
        {"three alike: the first two", {D, F, D, F, D}, Move{2, 0}},
        {"a top-level pair is passed over", {kTopDragon, 4, kTopDragon, 4}, Move{3, 1}},
        {"only a top-level pair", {kTopDragon, F, kTopDragon}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseMerge(c.board, CanMerge), c.move) << c.what;
}

/// What the bot sees of the buy buttons: the ones shown, the prices labelled, and which
/// buttons it asked about.
struct Shop {
    // Buttons, prices and powers start out equal for both kinds of unit, so each test changes just
    // the value it is about.
    std::set<std::string> shown = {"AttackBtn", "LongBtn", "AttackADBtn", "LongADBtn"};
    std::map<std::string, double> prices = {{"AttackGold", 10}, {"LongGold", 10}};
    std::map<int, double> power = {{D, 100}, {W, 100}};
    std::vector<std::string> asked;

    // The callbacks keep a pointer to this shop, so the result must not outlive it. They answer,
    // in order, whether a button is shown, what a price label says and how strong a unit is.
    PurchaseSight Sight() {
        return {[this](const std::string& b) {
                    asked.push_back(b);
                    return shown.count(b) > 0;
                },
                [this](const std::string& label) -> std::optional<double> {
                    auto it = prices.find(label);
                    return it == prices.end() ? std::nullopt : std::optional<double>(it->second);
                },
                [this](int id) { return power[id]; }};
    }
    // The default step lies past the tutorial. Requests pile up in asked across calls, so a test
    // that inspects them clears the list first.
    std::string Choose(const std::vector<int>& board, bool adsWanted, int step = 6) {
        const Offer* o = ChoosePurchase(board, step, adsWanted, Sight());
        return o ? o->button : "nothing";
    }
};

TEST(ChoicesTest, PurchaseCompletesAPairFirstThenBuysMostPowerPerGold) {
    Shop shop;
    shop.power[W] = 500; // warriors are the better buy per gold...
    EXPECT_EQ(shop.Choose({D, F, F}, false), "AttackBtn") << "...but a lone dragon wants its pair";
    EXPECT_EQ(shop.Choose({D, D, F, F}, false), "LongBtn");
    // 500 power for 60 gold is about 8.3 per gold, against 100 for 10, which is 10 per gold.
    shop.prices["LongGold"] = 60; // now the dragon gives more per gold
    EXPECT_EQ(shop.Choose({D, D, F, F}, false), "AttackBtn");
    shop.prices.erase("AttackGold"); // an unreadable price counts as 1 gold
    EXPECT_EQ(shop.Choose({W, W, F, F}, false), "AttackBtn");
}

TEST(ChoicesTest, PurchaseTakesAVideoOnlyWhenAdsAreWantedAndTwoCellsAreFree) {
    Shop shop;
    // Two dragons for one video make a pair: worth more than one unit for gold.
    EXPECT_EQ(shop.Choose({F, F, F}, true), "AttackADBtn");
    // Both units give the same power per gold here, and the tie goes to the dragon.
    EXPECT_EQ(shop.Choose({F, F, F}, false), "AttackBtn");
    shop.asked.clear();
    EXPECT_EQ(shop.Choose({D, D, F}, true), "AttackBtn") << "one free cell has no room for two units";
    EXPECT_EQ(shop.asked, (std::vector<std::string>{"AttackBtn", "LongBtn"}))
        << "buttons of offers out of play are not looked at";
}

TEST(ChoicesTest, PurchaseNeedsAShownButtonAFreeCellAndATutorialPastItsFirstDrag) {
    Shop shop;
    shop.shown = {"LongBtn"};
    // The lone dragon would want a partner, but its button is hidden, so the choice falls to the
    // one that can be tapped.
    EXPECT_EQ(shop.Choose({D, F}, true), "LongBtn") << "a hidden button is not tapped";
    shop.shown.clear();
    EXPECT_EQ(shop.Choose({D, F}, true), "nothing");
    shop = Shop{};
    EXPECT_EQ(shop.Choose({D, W, 2}, true), "nothing") << "full board";
    EXPECT_EQ(shop.Choose({F, F}, true, 0), "nothing") << "the first move must be a drag";
    // The fresh shop emptied the list, so this covers the last two calls: a full board and the
    // first tutorial step are turned down before any button is looked at.
    EXPECT_TRUE(shop.asked.empty());
}

TEST(ChoicesTest, ProfilesBuyByTheirHabitsAndTheSeedChangesTheChoices) {
    Shop shop;
    shop.power[W] = 500; // the warrior is the best buy on this board
    const std::vector<int> board = {D, D, F, F, F};
    // Asks the same question 40 times on an unchanged board and spells the answers as letters. The
    // dice are made anew for each run but shared by its 40 rolls, so equal seeds give equal
    // strings while the choices within a run can vary.
    auto buys = [&](Profile profile, uint32_t seed, int step = 6) {
        Dice dice(seed, profile);
        std::string seq;
        for (int i = 0; i < 40; ++i) {
            const Offer* o = ChoosePurchaseAs(HabitsOf(profile), dice, board, step, false, shop.Sight());
            seq += o ? (o->id == D ? 'D' : 'W') : '-';
        }
        return seq;
    };
    const std::string careful = buys(Profile::Careful, 1), casual = buys(Profile::Casual, 1);
    EXPECT_LE(std::count(careful.begin(), careful.end(), 'D'), 8) << "careful buys the best, slipping rarely";
    EXPECT_GE(std::count(casual.begin(), casual.end(), 'D'), 6) << "casual buys either unit: " << casual;
    EXPECT_NE(casual, buys(Profile::Casual, 2)) << "another seed, another campaign";
    EXPECT_EQ(casual, buys(Profile::Casual, 1)) << "a seed replays its choices";
    // At this step the habits and dice have no say: even the casual profile buys the warrior 40
    // times out of 40.
    EXPECT_EQ(buys(Profile::Casual, 1, 3), std::string(40, 'W')) << "the tutorial's purchase is the best one";

    // The profile that loves ads buys with a video whenever one is shown and fits.
    Dice dice(1, Profile::AdLover);
    const Habits& ads = HabitsOf(Profile::AdLover);
    shop.power[W] = 100;
    const std::vector<int> lone = {D, F, F, F}; // a dragon for gold would complete the pair
    // The plain chooser completes the pair with gold, which sets up the contrast with the next
    // line, where habit overrides that on the same board.
    EXPECT_STREQ(ChoosePurchase(lone, 6, true, shop.Sight())->button, "AttackBtn");
    EXPECT_STREQ(ChoosePurchaseAs(ads, dice, lone, 6, true, shop.Sight())->button, "AttackADBtn");
    EXPECT_EQ(ChoosePurchaseAs(ads, dice, {D, D, W, W, F}, 6, true, shop.Sight())->count, 1)
        << "one free cell: no room for two";
    EXPECT_EQ(ChoosePurchaseAs(ads, dice, {D, W}, 6, true, shop.Sight()), nullptr) << "full board";
}

TEST(ChoicesTest, ProfilesAndDiceByName) {
    for (Profile p : kProfiles)
        EXPECT_EQ(ProfileNamed(ProfileName(p)), p);
    EXPECT_EQ(ProfileNamed("lazy"), std::nullopt);
    // Each profile's dice differ from the others' under one seed, and stay in range.
    Dice a(7, Profile::Careful), b(7, Profile::Casual);
    // The seed is the same, so the difference comes from the profile being part of the dice's
    // starting state.
    EXPECT_NE(a.Roll(), b.Roll());
    for (int i = 0; i < 200; ++i) {
        const int d = a.Between(12, 30);
        // Both ends of the range are allowed here, whereas Roll has to stay below 1.
        EXPECT_TRUE(d >= 12 && d <= 30) << d;
        const double r = b.Roll();
        EXPECT_TRUE(r >= 0 && r < 1) << r;
    }
}

TEST(ChoicesTest, RecycleTakesTheWeakestUnitOfAStuckBoardOnly) {
    // Strength equals the id except for the second warrior, set to 5 so that it can tie with unit
    // 5. In {W + 1, 6, 5} the strengths are 5, 6 and 5, and the earlier cell 0 is chosen.
    auto power = [](int id) { return id == W + 1 ? 5.0 : static_cast<double>(id); };
    struct Case {
        const char* what;
        std::vector<int> board;
        std::optional<int> cell;
    } cases[] = {
        {"stuck: the weakest", {4, 3, W + 1, 2}, 3},
        {"first-level units stay for the next purchase to pair", {4, D, 3, W}, 2},
        {"only first-level units", {W, D}, 1},
        {"stuck with a top-level pair", {kTopDragon, kTopDragon, 3}, 2},
        {"equally weak: the first", {W + 1, 6, 5}, 0},
        {"a free cell", {4, F, 2}, std::nullopt},
        {"a pair to merge", {4, 4, 2}, std::nullopt},
        {"no cells", {}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseRecycle(c.board, CanMerge, power), c.cell) << c.what;
}

TEST(ChoicesTest, DragToAFreeCellMovesTheFirstUnitToTheFirstFreeCell) {
    // Unit 12 in cell 2 is the first unit found, and cell 0 the first free one, so a drag may go
    // backwards as well as forwards.
    EXPECT_EQ(ChooseDragToFreeCell({F, F, 12, F, W}), (Move{2, 0}));
    EXPECT_EQ(ChooseDragToFreeCell({D, W, F}), (Move{0, 2}));
    EXPECT_EQ(ChooseDragToFreeCell({F, F}), std::nullopt);
    EXPECT_EQ(ChooseDragToFreeCell({D, W}), std::nullopt);
}

TEST(ChoicesTest, EveryPopupTheBotMeetsHasItsAnswer) {
    const std::pair<const char*, const char*> answers[] = {
        {"MonsterPanel", "ContinueBtn"}, {"NetworkPanel", "AgainBtn"}, {"RatePanel", "CloseBtn"},
        {"SettingPanel", "CloseBtn"},    {"CardPanel", "CloseBtn"},    {"CardADPanel", "CloseBtn"},
        {"ScenePanel", "CloseBtn"}};
    for (const auto& [panel, button] : answers) {
        // Null means the bot leaves the panel alone, so it is ruled out before the names are
        // compared.
        ASSERT_NE(PopupAnswer(panel), nullptr) << panel;
        EXPECT_STREQ(PopupAnswer(panel), button) << panel;
    }
    // The screens the bot plays itself, and a panel it does not know, get no tap.
    for (const char* panel : {"GamePanel", "CelebratePanel", "LoadingPanel", "NoSuchPanel"})
        EXPECT_EQ(PopupAnswer(panel), nullptr) << panel;
}

TEST(ChoicesTest, ResultScreenWaitsForTheBestWheelSectorAndDeclinesWhatCannotPay) {
    using A = ResultAnswer;
    // The sight's numbers are the current time, the time of the claim, the plain gold and the
    // wheel's gold. 50 is five times 10 and is claimed; 49 is not yet. Zero gold needs its own
    // answer, because 0 also equals five times 0. Once claimed, the wait counts from the claim:
    // 400 - 100 = 300 is still patient, 1001 - 100 = 901 is not.
    struct Case {
        const char* what;
        ResultSight sight;
        A answer;
    } cases[] = {
        {"five times the gold", {true, false, 10, 0, 10.0, 50.0}, A::Claim},
        {"less: wait", {true, false, 10, 0, 10.0, 49.0}, A::Wait},
        {"waited long enough", {true, false, 241, 0, 10.0, 20.0}, A::Claim},
        {"labels not shown yet: wait", {true, false, 10, 0, std::nullopt, std::nullopt}, A::Wait},
        {"nothing to win", {true, false, 10, 0, 0.0, 0.0}, A::Decline},
        {"no ads", {false, false, 10, 0, 10.0, 50.0}, A::Decline},
        {"claimed: the video is playing", {true, true, 400, 100, 10.0, 50.0}, A::Wait},
        {"claimed long ago: the video never paid", {true, true, 1001, 100, 10.0, 50.0}, A::Decline},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnswerResultScreen(c.sight), c.answer) << c.what;
}

} // namespace
