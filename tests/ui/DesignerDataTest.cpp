// The packaged panel configuration and templates: a row per panel type, and every
// template carries its "Anchor" and the named parts the screens look up, of the kind
// they ask for.

#include <gtest/gtest.h>

#include <map>

#include "engine/Application.h"
#include "engine/Button.h"
#include "engine/Debug.h"
#include "engine/Image.h"
#include "engine/Resources.h"
#include "engine/ScrollRect.h"
#include "engine/Text.h"
#include "engine/World.h"
#include "ui/PanelContainer.h"
#include "ui/UIComponents.h"
#include "ui/UIPanelConfig.h"

namespace {

// The kind of thing a screen asks the container for under a name; Is turns it into a typed lookup.
enum class Kind { Object, Rect, Button, Text, Image, Scroll };

// Get takes its type at compile time while the tables hold a run-time value, so the switch maps
// one to the other. A part passes when the lookup under that name and type gives a non-null
// pointer, so a name that exists with the wrong component fails as well. A new Kind needs a case
// here, otherwise its parts are reported as missing.
bool Is(PanelContainer& c, const std::string& name, Kind kind) {
    switch (kind) {
    case Kind::Object:
        return c.Get<engine::GameObject>(name) != nullptr;
    case Kind::Rect:
        return c.Get<engine::RectTransform>(name) != nullptr;
    case Kind::Button:
        return c.Get<engine::Button>(name) != nullptr;
    case Kind::Text:
        return c.Get<engine::Text>(name) != nullptr;
    case Kind::Image:
        return c.Get<engine::Image>(name) != nullptr;
    case Kind::Scroll:
        return c.Get<engine::ScrollRect>(name) != nullptr;
    }
    // Reached only by a value outside the cases above; it also gives the function a return on
    // every path.
    return false;
}

using Parts = std::vector<std::pair<std::string, Kind>>;

// Shared by the CardPanel and CardADPanel rows, so a part added here is demanded of both
// templates. It is copied into kTemplates during static initialization, which runs from top to
// bottom within a file, so it must stay defined above that map.
const Parts kCatalogue = {
    {"CloseBtn", Kind::Button},     {"DinosaursBtn", Kind::Button}, {"WarriorsBtn", Kind::Button},
    {"DinosaurText", Kind::Text},   {"WarriorText", Kind::Text},    {"DinosaurLine", Kind::Image},
    {"WarriorsLine", Kind::Image},  {"CardList", Kind::Scroll},     {"DinosaurContent", Kind::Rect},
    {"WarriorContent", Kind::Rect}, {"Mask", Kind::Object}};
// Copied into kTemplates like the list above, so it too must be defined before the map.
const Parts kCardItem = {
    {"Icon", Kind::Image}, {"IconName", Kind::Text}, {"BloodValue", Kind::Text}, {"AttackValue", Kind::Text}};

// Template path to the parts it must contain. It holds the thirteen panels plus the three list
// items CardItem, CardADItem and SceneItem, which have no row in the panel configuration. An empty
// list, as for OffLinePanel, still gets the template loaded and checked for its anchor and
// container. A part missing from this table goes unnoticed, so the table has to follow the names
// the screens look up.
const std::map<std::string, Parts> kTemplates = {
    {"Panel/GamePanel",
     {{"StartBtn", Kind::Rect},    {"Bottom", Kind::Rect},         {"Top", Kind::Rect},
      {"BloodTrans", Kind::Rect},  {"TipMask", Kind::Rect},        {"TipText", Kind::Text},
      {"Hand", Kind::Rect},        {"DropGoldText", Kind::Object}, {"DropBloodText", Kind::Object},
      {"AttackBtn", Kind::Rect},   {"LongBtn", Kind::Rect},        {"AttackADBtn", Kind::Button},
      {"LongADBtn", Kind::Button}, {"CardBtn", Kind::Button},      {"CardADBtn", Kind::Button},
      {"SceneBtn", Kind::Button},  {"PVPBtn", Kind::Button},       {"SettingBtn", Kind::Button},
      {"Level", Kind::Text},       {"GoldText", Kind::Text},       {"AttackGold", Kind::Text},
      {"LongGold", Kind::Text},    {"UserBlood", Kind::Text},      {"BossBlood", Kind::Text},
      {"UserPro", Kind::Image},    {"BossPro", Kind::Image}}},
    {"Panel/CelebratePanel",
     {{"NoBtn", Kind::Button},
      {"ClaimBtn", Kind::Button},
      {"GoldNum", Kind::Text},
      {"GoldText", Kind::Text},
      {"CircleImage", Kind::Rect},
      {"WinBG", Kind::Object},
      {"FailBG", Kind::Object},
      {"M_EF_Coin_001", Kind::Object},
      {"M_EF_Firework_001", Kind::Object}}},
    {"Panel/LoadingPanel",
     {{"Tip", Kind::Text},
      {"Bar", Kind::Image},
      {"AgeBtn", Kind::Button},
      {"CloseBtn", Kind::Button},
      {"LoginBtn", Kind::Button},
      {"TipAnchor", Kind::Object},
      {"Progress", Kind::Object}}},
    {"Panel/TipPanel", {{"Tip", Kind::Rect}, {"TipText", Kind::Text}}},
    {"Panel/PVPPanel", {{"PVPTrans", Kind::Rect}}},
    {"Panel/OffLinePanel", {}},
    {"Panel/SettingPanel",
     {{"CloseBtn", Kind::Button},
      {"MusicBtn", Kind::Button},
      {"VibBtn", Kind::Button},
      {"SoundBtn", Kind::Button},
      {"PrivacyBtn", Kind::Button},
      {"Mask", Kind::Object},
      {"VersionText", Kind::Text}}},
    {"Panel/RatePanel",
     {{"CloseBtn", Kind::Button},
      {"RateBtn", Kind::Button},
      {"StarTrans", Kind::Rect},
      {"Mask", Kind::Object}}},
    {"Panel/NetworkPanel", {{"AgainBtn", Kind::Button}, {"Tip", Kind::Text}}},
    {"Panel/CardPanel", kCatalogue},
    {"Panel/CardADPanel", kCatalogue},
    {"Panel/MonsterPanel",
     {{"ContinueBtn", Kind::Button},
      {"Mask", Kind::Object},
      {"Icon", Kind::Image},
      {"IconName", Kind::Text},
      {"BloodValue", Kind::Text},
      {"AttackValue", Kind::Text}}},
    {"Panel/ScenePanel",
     {{"CloseBtn", Kind::Button},
      {"SceneList", Kind::Scroll},
      {"Content", Kind::Rect},
      {"Mask", Kind::Object}}},
    {"Panel/CardItem", kCardItem},
    {"Panel/CardADItem",
     {{"Icon", Kind::Image},
      {"IconName", Kind::Text},
      {"BloodValue", Kind::Text},
      {"AttackValue", Kind::Text},
      {"ADBtn", Kind::Button}}},
    {"Panel/SceneItem",
     {{"ADBtn", Kind::Button},
      {"EquipBtn", Kind::Button},
      {"Icon", Kind::Image},
      {"SceneInfo", Kind::Text},
      {"SceneName", Kind::Text},
      {"EquipText", Kind::Text}}},
};

// Points the resource loader at the packaged assets for the length of one test.
class DesignerDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The resources path is global state, so the previous one is kept here and put back in
        // TearDown; otherwise later tests in the same program would load from the packaged assets.
        old_ = engine::Application::resourcesPath();
        engine::Application::SetResourcesPath(std::string(DRAGONS_ASSETS_DIR) + "/Resources");
        RegisterUIComponents();
    }
    void TearDown() override { engine::Application::SetResourcesPath(old_); }
    engine::World world;
    std::string old_;
};

} // namespace

TEST_F(DesignerDataTest, EveryPanelTypeHasOneRowWithItsLogicAndHideType) {
    // Capturing starts before the asset is fetched, so errors logged while it loads count in the
    // final check.
    engine::LogCapture log;
    PanelConfigAsset* asset = PanelConfigAsset::Instance();
    ASSERT_NE(asset, nullptr);
    // Thirteen rows in total, together with a row found for each of the types 1 to 13 below, leave
    // no room for a duplicate or a stray row.
    EXPECT_EQ(asset->panelArr.size(), 13u);
    // Relies on the panel types being numbered 1 to 13 without gaps. Adding a type means raising
    // this bound and the row count above.
    for (int t = 1; t <= 13; ++t) {
        auto type = static_cast<PanelType>(t);
        const UIPanelConfig* row = asset->GetPanelConfigByPanelType(type);
        // An assertion that stops the test, because the row is dereferenced right after.
        ASSERT_NE(row, nullptr) << ToString(type);
        EXPECT_EQ(row->panelTemplatePath, "Panel/" + ToString(type));
        std::string name = ToString(type);
        // Cuts the five letters of "Panel" and appends "Logic": "GamePanel" has 9 letters, keeps
        // the first 4 and gives "GameLogic". The names must have at least five letters, or the
        // unsigned subtraction wraps round and the whole name is kept.
        EXPECT_EQ(row->logicType, name.substr(0, name.size() - 5) + "Logic");
        // Ties the configuration to the table above, so a panel with a row cannot be left out of
        // the template test.
        EXPECT_TRUE(kTemplates.count(row->panelTemplatePath)) << row->panelTemplatePath;
    }
    // Screens that subscribe to messages when built must be kept, not destroyed.
    for (PanelType t :
         {PanelType::GamePanel, PanelType::CelebratePanel, PanelType::TipPanel, PanelType::MonsterPanel})
        EXPECT_EQ(asset->GetPanelConfigByPanelType(t)->panelHideType, PanelHideType::Hide) << ToString(t);
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(DesignerDataTest, TemplatesCarryTheirAnchorAndNamedParts) {
    for (const auto& [path, parts] : kTemplates) {
        // A new capture per template, so that a logged error is reported with the path that caused
        // it.
        engine::LogCapture log;
        engine::GameObject* tmpl = engine::Resources::Load(path);
        // A template that does not load ends the whole test, since nothing after this works
        // without it. Missing parts further down are only noted, so one run lists them together.
        ASSERT_NE(tmpl, nullptr) << path;
        // The checks work on a clone, as PackDic and the lookups need an instance and the loaded
        // template is left as it was.
        engine::GameObject* clone = engine::Object::Instantiate(tmpl);
        EXPECT_NE(clone->transform()->Find("Anchor"), nullptr) << path;
        auto* c = clone->GetComponent<PanelContainer>();
        ASSERT_NE(c, nullptr) << path;
        // Has to come before the lookups by name, here and in the rating test below.
        c->PackDic();
        for (const auto& [name, kind] : parts)
            EXPECT_TRUE(Is(*c, name, kind)) << path << " " << name;
        EXPECT_TRUE(log.Errors().empty())
            << path << ": " << (log.Errors().empty() ? "" : log.Errors().front());
        // Removes the clone at once, so the instances of sixteen templates do not pile up in the
        // world.
        engine::Object::DestroyImmediate(clone);
    }
}

// The table checks only that StarTrans exists as a rect. This test looks below it and counts the
// buttons, so a further button anywhere under StarTrans would break it too.
TEST_F(DesignerDataTest, TheRatingPromptHasFiveStarButtons) {
    engine::GameObject* clone = engine::Object::Instantiate(engine::Resources::Load("Panel/RatePanel"));
    auto* c = clone->GetComponent<PanelContainer>();
    c->PackDic();
    auto stars =
        c->Get<engine::RectTransform>("StarTrans")->gameObject()->GetComponentsInChildren<engine::Button>();
    EXPECT_EQ(stars.size(), 5u);
}
