// The parts registry and the pointer relay.

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/Button.h"
#include "engine/EventSystem.h"
#include "engine/Image.h"
#include "engine/Resources.h"
#include "engine/ScrollRect.h"
#include "engine/Text.h"
#include "ui/PanelContainer.h"
#include "ui/UIEventListener.h"

using PanelContainerTest = UiFixture;

// Covers PanelContainer, which hands out a panel's parts by name and type, and UIEventListener,
// which passes pointer events to callbacks. The container tests list parts in configArr, by path
// in prefab JSON or by direct handle, instantiate a clone, call PackDic on the clone's own
// component and only then look parts up with Get. The relay test sends a tap through the event
// system and needs one world step before it reads the results.
TEST_F(PanelContainerTest, PrefabPartsResolveByPathAndKind) {
    Resource("Panel/Parts.prefab.json", R"({
        "name": "Parts", "rect": true,
        "components": [{"type": "PanelContainer", "configArr": [
            {"itemName": "Mask", "itemObj": "Mask", "itemType": "GameObject"},
            {"itemName": "StartBtn", "itemObj": "Anchor/StartBtn", "itemType": "Button"},
            {"itemName": "Bottom", "itemObj": "Anchor", "itemType": "RectTransform"},
            {"itemName": "Level", "itemObj": "Anchor/Level", "itemType": "Text"},
            {"itemName": "Mask", "itemObj": "Anchor", "itemType": "GameObject"},
            {"itemName": "Typo", "itemObj": "Anchor/Nope", "itemType": "Text"}]}],
        "children": [
            {"name": "Mask", "rect": true, "components": [{"type": "Image"}]},
            {"name": "Anchor", "rect": true, "children": [
                {"name": "StartBtn", "rect": true, "components": [{"type": "Image"}, {"type": "Button"}]},
                {"name": "Level", "rect": true, "components": [{"type": "Text", "text": "1"}]}]}]})");
    engine::LogCapture log;
    engine::GameObject* clone =
        engine::Object::Instantiate(engine::Resources::Load("Panel/Parts"), layers[0]->transform());
    auto* c = clone->GetComponent<PanelContainer>();
    ASSERT_NE(c, nullptr);
    // The path of "Typo" leads to no object, yet packing reports only the duplicate name. The bad
    // path shows up later, when "Typo" is looked up and is not in the dictionary.
    c->PackDic();
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"the itemName is already Exist->Mask"}));
    log.Clear();
    ASSERT_NE(c->Get<engine::GameObject>("Mask"), nullptr);
    EXPECT_EQ(c->Get<engine::GameObject>("Mask")->name(), "Mask"); // the first entry stays
    ASSERT_NE(c->Get<engine::Button>("StartBtn"), nullptr);
    // Two steps up from the button, through Anchor, must end at the clone itself, which shows that
    // paths are resolved from the root of this instance.
    EXPECT_EQ(c->Get<engine::Button>("StartBtn")->gameObject()->transform()->parent()->parent(),
              clone->transform());
    EXPECT_NE(c->Get<engine::RectTransform>("Bottom"), nullptr);
    EXPECT_EQ(c->Get<engine::Text>("Level")->text(), "1");
    EXPECT_TRUE(log.Errors().empty());

    // A name that exists under another type and a name that is absent both give null, but they log
    // different lines.
    EXPECT_EQ(c->Get<engine::Text>("StartBtn"), nullptr);
    EXPECT_EQ(c->Get<engine::GameObject>("StartBtn"), nullptr); // no search among components
    EXPECT_EQ(c->Get<engine::Text>("Nothing"), nullptr);
    EXPECT_EQ(c->Get<engine::Text>("Typo"), nullptr);
    // The inner Get still succeeds and logs nothing. DestroyImmediate removes the object without a
    // world step, so the next lookup already finds the entry gone.
    engine::Object::DestroyImmediate(c->Get<engine::Text>("Level")->gameObject());
    EXPECT_EQ(c->Get<engine::Text>("Level"), nullptr);
    EXPECT_EQ(log.Errors(),
              (std::vector<std::string>{"the objName :StartBtn is not the type-> :Text",
                                        "the objName :StartBtn is not the type-> :GameObject",
                                        "the obj is not in dic ->Nothing", "the obj is not in dic ->Typo",
                                        "the obj is not in dic ->Level"}));
}

TEST_F(PanelContainerTest, DirectReferencesFollowClones) {
    engine::GameObject* root = engine::GameObject::CreateUI("Root");
    engine::GameObject* btn = engine::GameObject::CreateUI("Btn");
    btn->transform()->SetParent(root->transform(), false);
    auto* button = btn->AddComponent<engine::Button>();
    auto* c = root->AddComponent<PanelContainer>();
    // This entry holds the component itself and leaves the two text fields after it empty, so
    // there is no path to resolve.
    c->configArr.push_back({"Btn", engine::Handle<engine::Object>(button), "", ""});
    engine::GameObject* clone = engine::Object::Instantiate(root, layers[0]->transform());
    auto* cc = clone->GetComponent<PanelContainer>();
    cc->PackDic();
    ASSERT_NE(cc->Get<engine::Button>("Btn"), nullptr);
    // Had the clone kept the original reference, the parent here would be root and not clone.
    EXPECT_EQ(cc->Get<engine::Button>("Btn")->gameObject()->transform()->parent(), clone->transform());
}

TEST_F(PanelContainerTest, RelayCallsItsOneSubscriberPerEvent) {
    engine::GameObject* mask = engine::GameObject::CreateUI("Mask");
    mask->transform()->SetParent(layers[1]->transform(), false);
    static_cast<engine::RectTransform*>(mask->transform())->SetSizeDelta({1080, 2340});
    mask->AddComponent<engine::Image>();
    UIEventListener* relay = UIEventListener::RegisterListener(mask);
    // Registering the same object twice gives the same relay, so two callers share one set of
    // callbacks and the later assignment wins.
    EXPECT_EQ(UIEventListener::RegisterListener(mask), relay);
    std::vector<std::string> got;
    relay->onClick = [&](engine::GameObject* go) { got.push_back("click " + go->name()); };
    relay->onPointDown = [&](engine::GameObject* go) { got.push_back("down"); };
    relay->onClick = [&](engine::GameObject* go) { got.push_back("second click"); }; // replaces
    engine::EventSystem::Current().QueueTap({540, 1170});
    world->Step();
    EXPECT_EQ(got, (std::vector<std::string>{"down", "second click"}));
}
