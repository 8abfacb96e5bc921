#pragma once
// The unit catalogues. CardPanel lists every dragon and every warrior of the unit
// table on two tabs, for browsing; CardADPanel (CardADPanel.h) lists only the units
// the player has reached, each with a button that buys one through a rewarded video.
// Both share the tab parts and their selection (CardListPanel).

#include <memory>
#include <string>
#include <vector>

#include "config/MonsterConfig.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/ScrollRect.h"
#include "engine/Text.h"
#include "screens/PopupPanel.h"
#include "ui/BaseLogic.h"

/// One catalogue entry: the unit's picture, name, health and attack.
class CardItem {
public:
    /// Looks up the entry's parts through its own registry and fills them from the record.
    CardItem(engine::GameObject* obj, const MonsterConfig& config);
    virtual ~CardItem() = default;

    /// Shows the entry as reached (its card frame, the picture in colour) or not yet
    /// reached (the locked frame, a lock over a dark picture).
    void SetReached(bool reached);
    /// Whether the player has reached the entry's unit (its family's highest id so far).
    static bool IsReached(const MonsterConfig& config);

    engine::Handle<engine::Transform> itemTrans;
    engine::Handle<engine::GameObject> itemObj;
    engine::Handle<engine::Image> monsterImage;
    engine::Handle<engine::Text> monsterNameText;
    engine::Handle<engine::Text> bloodText;
    engine::Handle<engine::Text> attackText;
    /// The entry's own frame image and the lock shown over an unreached unit.
    engine::Handle<engine::Image> frameImage;
    engine::Handle<engine::GameObject> lockObj;
    int recordId = -1;
    int recordAttackType = 0;

protected:
    PanelContainer* container = nullptr;
};

/// The tab parts and tab selection both catalogues share.
class CardListPanel : public PopupPanel {
public:
    static constexpr int kDragonTab = 1;
    static constexpr int kWarriorTab = 2;

    void Awaken() override;

    void OnHandleDragonBtn();
    void OnHandleWarriorBtn();
    /// Selects tab 1 (dragons) or 2 (warriors): caption colours, underlines, the
    /// visible container and the scroll view's content.
    void RefreshCardList(int btnType);
    /// The tab shown (1 or 2); 0 before the first selection.
    int selectedTab() const { return selectedTab_; }

    engine::Handle<engine::Button> closeBtn;
    engine::Handle<engine::Button> dragonBtn;
    engine::Handle<engine::Button> warriorBtn;
    engine::Handle<engine::Text> dragonText;
    engine::Handle<engine::Text> warriorText;
    engine::Handle<engine::Image> dragonImage;
    engine::Handle<engine::Image> warriorImage;
    engine::Handle<engine::ScrollRect> itemScroll;
    engine::Handle<engine::RectTransform> dragonContent;
    engine::Handle<engine::RectTransform> warriorContent;
    engine::Handle<engine::GameObject> maskObj;
    std::string itemPath;

protected:
    /// Caption colour of the tab not shown.
    virtual engine::Color UnselectedColor() const = 0;
    /// The container of the unit's family.
    engine::RectTransform* ContentFor(const MonsterConfig& config) const;

private:
    int selectedTab_ = 0;
};

class CardPanel : public CardListPanel {
public:
    CardPanel() { itemPath = "Panel/CardItem"; }

    /// Builds one entry per unit, once, then shows the dragon tab.
    void Init() override;
    /// The entries stay; only their reached look follows the player's progress.
    void Refresh() override;

    engine::Color normalColor{0.22352941f, 0.627451f, 1.0f, 1.0f};
    std::vector<std::unique_ptr<CardItem>> itemArr;

protected:
    engine::Color UnselectedColor() const override { return normalColor; }
};

class CardLogic : public Base::BaseLogic {
public:
    void SetLogicId() override { btnType = PanelBtnType::CardPanelBtn; }
    void BtnCallBack(PanelBtnType) override {}
    void InitPanel() override { cardPanel = PanelAs<CardPanel>(); }

    CardPanel* cardPanel = nullptr;
};
