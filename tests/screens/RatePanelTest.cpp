// The rating prompt through taps: stars, rating for good, and closing without rating.

#include "screens/RatePanel.h"
#include "SideWorld.h"

namespace {

// The prompt is opened directly and judged by what a player could notice: star sprites, clips, the
// opened page, and whether another prompt is due. That last answer depends on both the stored
// rating state and a day stamp, which the tests move separately. Sounds are cleared after each
// opening so the clips compared belong to the taps.
class RateScreenTest : public SideWorld {
protected:
    void SetUp() override {
        SideWorld::SetUp();
        BootToReady();
        panel = Open<RatePanel>(PanelType::RatePanel);
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->btnArr.size(), 5u);
        TakeSounds();
    }
    std::string Stars() const {
        std::string out;
        // One character per button in order, a lit star as '*', so three lit stars read "***..".
        for (engine::Button* b : panel->btnArr)
            out += SpriteOf(b) == "RA_Star_001b" ? '*' : '.';
        return out;
    }
    RatePanel* panel = nullptr;
};

} // namespace

TEST_F(RateScreenTest, TappedStarLightsItAndTheOnesBeforeIt) {
    EXPECT_TRUE(IsOpen(panel));
    EXPECT_TRUE(RegionItem::IsOverUI());
    Tap(panel->btnArr[2]);
    EXPECT_EQ(Stars(), "***..");
    EXPECT_EQ(SpriteOf(panel->btnArr[4]), "RA_Star_001a");
    // A lower star puts out those above it: each tap sets the count and does not add to it.
    Tap(panel->btnArr[0]);
    EXPECT_EQ(Stars(), "*....");
    Tap(panel->btnArr[4]);
    EXPECT_EQ(Stars(), "*****");
    EXPECT_EQ(TakeClips(), (std::vector<std::string>{"btn", "btn", "btn"}));
    EXPECT_EQ(UserdataCtrl::Instance()->UserData.rateState, -1) << "stars alone rate nothing";
}

TEST_F(RateScreenTest, RatingOpensTheStorePageClosesAndStopsEveryLaterPrompt) {
    engine::Settings::Set(RatePanel::kStoreUrlKey, "https://example.org/store");
    UserdataCtrl* user = UserdataCtrl::Instance();
    // Without this, the later false from IsRate could have been true of the record from the start.
    ASSERT_TRUE(user->IsRate()) << "a new record is due for a prompt";
    Tap(panel->rateBtn);
    EXPECT_EQ(user->UserData.rateState, 1);
    EXPECT_FALSE(user->IsRate());
    EXPECT_EQ(engine::Browser::lastOpenedURL(), "https://example.org/store");
    EXPECT_FALSE(RegionItem::IsOverUI());
    Seconds(0.5f);
    EXPECT_FALSE(IsOpen(panel));
    EXPECT_EQ(TakeClips(), std::vector<std::string>{"btn"});
    // A new day and a game count divisible by three would prompt again, but not after rating.
    user->UserData.rateTimestamp = 0;
    // Clearing the stamp removes the day limit, so the rating state alone holds the prompt back.
    EXPECT_FALSE(user->IsRate());
}

TEST_F(RateScreenTest, ClosingWithoutRatingLeavesThePromptDueLater) {
    UserdataCtrl* user = UserdataCtrl::Instance();
    // First the close button, then the background; both must leave the same state.
    for (int way = 0; way < 2; ++way) {
        if (way == 0)
            Tap(panel->closeBtn);
        else
            TapBackground();
        Seconds(0.5f);
        EXPECT_FALSE(IsOpen(panel)) << way;
        EXPECT_FALSE(RegionItem::IsOverUI());
        EXPECT_EQ(TakeClips(), std::vector<std::string>{"btn"});
        EXPECT_EQ(user->UserData.rateState, -1);
        EXPECT_TRUE(engine::Browser::lastOpenedURL().empty());
        // Opened again for the next way, with the pointer renewed and the opening's sounds
        // dropped.
        panel = Open<RatePanel>(PanelType::RatePanel);
        TakeSounds();
    }
    // The result screen stamps the day before it opens the prompt.
    user->UpdateRateTimestamp();
    // The stamp blocks the prompt for now; clearing it makes the prompt due again because the
    // state is still -1.
    EXPECT_FALSE(user->IsRate());
    user->UserData.rateTimestamp = 0;
    EXPECT_TRUE(user->IsRate());
}
