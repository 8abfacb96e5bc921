// A view that goes, however it goes, takes its bus listeners with it: destroyed without
// Dispose (the panel manager's teardown, an exception mid-close), no message reaches it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/MessageCtrl.h"
#include "engine/World.h"
#include "screens/CelebratePanel.h"
#include "screens/GamePanel.h"
#include "screens/MonsterPanel.h"
#include "screens/TipPanel.h"

namespace {

struct Case {
    const char* panel;
    std::function<std::unique_ptr<Base::BasePanel>()> make;
    std::vector<std::string> messages;
};

template <class P>
std::unique_ptr<Base::BasePanel> Subscribed(bool init) {
    auto p = std::make_unique<P>();
    p->Awaken(); // no template: every part is missing, the subscriptions are made
    if (init) p->Init();
    return p;
}

} // namespace

TEST(PanelListenersTest, APanelDestroyedWithoutDisposeLeavesNoListenerOnTheBus) {
    const Case cases[] = {
        {"GamePanel",
         [] { return Subscribed<GamePanel>(false); },
         {"OnHandleBloodRefresh", "OnHandleDropGoldValue", "OnHandleDropBloodValue", "OnHandleShowTipText",
          "RefreshTutorialStep", "OnHandleHandDone", "OnHandleBoardRefresh", "OnHandleRecycleMonster"}},
        {"TipPanel", [] { return Subscribed<TipPanel>(false); }, {"OnHandleTipMessage"}},
        {"CelebratePanel", [] { return Subscribed<CelebratePanel>(false); }, {"OnHandleGameOver"}},
        {"MonsterPanel", [] { return Subscribed<MonsterPanel>(true); }, {"OnHandleMonster"}},
    };
    for (const Case& c : cases) {
        engine::World world;
        auto panel = c.make();
        for (const std::string& m : c.messages)
            EXPECT_TRUE(MessageCtrl::IsExist(m)) << c.panel << " " << m;
        panel.reset();
        for (const std::string& m : c.messages)
            EXPECT_FALSE(MessageCtrl::IsExist(m)) << c.panel << " " << m;
    }
}
