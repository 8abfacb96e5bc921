#pragma once
// The advertisement catalogue: the units reached so far, rebuilt at every opening;
// each entry buys one unit of its kind through a rewarded video.

#include <memory>
#include <vector>

#include "screens/CardPanel.h"

/// An entry with the buy button. The tip shown when the board has no free cell.
class CardADItem : public CardItem {
public:
    static constexpr const char* kBoardFullTip = "没有空位了!";

    CardADItem(engine::GameObject* obj, const MonsterConfig& config);

    /// "btn", then the rewarded video; its reward places one unit of monsterId on the
    /// lowest free cell. With a full board the tip shows instead and no video plays.
    void OnHandleADBtn();

    engine::Handle<engine::Button> adBtn;
    int monsterId = -1;
};

class CardADPanel : public CardListPanel {
public:
    CardADPanel() { itemPath = "Panel/CardADItem"; }

    void Open() override;
    /// Rebuilds the entries from the reached levels, then shows the dragon tab.
    void Refresh() override;

    std::vector<std::unique_ptr<CardADItem>> itemList;

protected:
    engine::Color UnselectedColor() const override { return {0.5f, 0.5f, 0.5f, 1.0f}; }
};

class CardADLogic : public Base::BaseLogic {
public:
    void SetLogicId() override { btnType = PanelBtnType::CardADPanelBtn; }
    void BtnCallBack(PanelBtnType) override {}
    void InitPanel() override { cardADPanel = PanelAs<CardADPanel>(); }

    CardADPanel* cardADPanel = nullptr;
};
