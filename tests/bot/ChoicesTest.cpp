// The bot's decisions on small boards, without a game: what it merges, what it buys and
// how it answers popups and the result screen.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "bot/Choices.h"

using namespace bot;

namespace {

constexpr int F = -1; // a free cell
constexpr int D = kFirstDragon;
constexpr int W = kFirstWarrior;
constexpr int kTopDragon = 9; // the table's last level in these boards: it merges no further

bool CanMerge(int id) {
    return id != kTopDragon;
}

TEST(ChoicesTest, MergeTakesTheLowestEqualPairLaterCellOntoEarlier) {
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
    std::set<std::string> shown = {"AttackBtn", "LongBtn", "AttackADBtn", "LongADBtn"};
    std::map<std::string, double> prices = {{"AttackGold", 10}, {"LongGold", 10}};
    std::map<int, double> power = {{D, 100}, {W, 100}};
    std::vector<std::string> asked;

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
    shop.prices["LongGold"] = 60; // now the dragon gives more per gold
    EXPECT_EQ(shop.Choose({D, D, F, F}, false), "AttackBtn");
    shop.prices.erase("AttackGold"); // an unreadable price counts as 1 gold
    EXPECT_EQ(shop.Choose({W, W, F, F}, false), "AttackBtn");
}

TEST(ChoicesTest, PurchaseTakesAVideoOnlyWhenAdsAreWantedAndTwoCellsAreFree) {
    Shop shop;
    // Two dragons for one video make a pair: worth more than one unit for gold.
    EXPECT_EQ(shop.Choose({F, F, F}, true), "AttackADBtn");
    EXPECT_EQ(shop.Choose({F, F, F}, false), "AttackBtn");
    shop.asked.clear();
    EXPECT_EQ(shop.Choose({D, D, F}, true), "AttackBtn") << "one free cell has no room for two units";
    EXPECT_EQ(shop.asked, (std::vector<std::string>{"AttackBtn", "LongBtn"}))
        << "buttons of offers out of play are not looked at";
}

TEST(ChoicesTest, PurchaseNeedsAShownButtonAFreeCellAndATutorialPastItsFirstDrag) {
    Shop shop;
    shop.shown = {"LongBtn"};
    EXPECT_EQ(shop.Choose({D, F}, true), "LongBtn") << "a hidden button is not tapped";
    shop.shown.clear();
    EXPECT_EQ(shop.Choose({D, F}, true), "nothing");
    shop = Shop{};
    EXPECT_EQ(shop.Choose({D, W, 2}, true), "nothing") << "full board";
    EXPECT_EQ(shop.Choose({F, F}, true, 0), "nothing") << "the first move must be a drag";
    EXPECT_TRUE(shop.asked.empty());
}

TEST(ChoicesTest, DragToAFreeCellMovesTheFirstUnitToTheFirstFreeCell) {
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
        ASSERT_NE(PopupAnswer(panel), nullptr) << panel;
        EXPECT_STREQ(PopupAnswer(panel), button) << panel;
    }
    // The screens the bot plays itself, and a panel it does not know, get no tap.
    for (const char* panel : {"GamePanel", "CelebratePanel", "LoadingPanel", "NoSuchPanel"})
        EXPECT_EQ(PopupAnswer(panel), nullptr) << panel;
}

TEST(ChoicesTest, ResultScreenWaitsForTheBestWheelSectorAndDeclinesWhatCannotPay) {
    using A = ResultAnswer;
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
