#pragma once
// One cell of the player's board: shows at most one player unit, turns pointer presses,
// entries and releases into reports to the battle controller and lets the pressed unit
// follow the finger on the ground plane. What a drop does is the controller's (the
// rules are Board's); the cell only hands it the two cells.
//
// Frame rules: press, release and enter arrive in the Input phase from the event
// system (a press and its later release go to the pressed cell; an enter to every cell
// the pointer moves onto). The drag follow resumes at the end of every frame.

#include <memory>

#include "core/CallBack.h"
#include "engine/Component.h"
#include "engine/Coroutine.h"
#include "engine/EventSystem.h"
#include "engine/Math.h"
#include "engine/MeshRenderer.h"

class Monster;

/// What a cell reports to the controller.
enum class ItemEventType : int {
    Drag = 0,  ///< a drag starts on this cell
    Enter = 1, ///< the pointer entered this cell
    Drop = 2,  ///< the pointer was released after a drag
};

class RegionItem : public engine::ComponentOf<RegionItem, engine::Behaviour>,
                   public engine::IPointerDownHandler,
                   public engine::IPointerUpHandler,
                   public engine::IPointerEnterHandler {
public:
    static constexpr const char* kTypeName = "RegionItem";
    using ItemCallBack = Delegate<int, ItemEventType>;
    /// A drop to resolve: the source cell's index, then this cell's.
    using DropCallBack = Delegate<int, int>;

    /// Cell colours: the hovered cell while a drag is under way, and every other cell.
    static constexpr engine::Color kSelectColor{0, 1, 0, 1};
    static constexpr engine::Color kNormalColor{0.5f, 0.5f, 0.5f, 1};
    /// How far a highlighted cell rises.
    static constexpr engine::Vector3 kRaise{0, 0.1f, 0};

    RegionItem() = default;
    RegionItem(const RegionItem& other);

    // -- shared board flags (backed by world-owned state) ---------------------------------
    /// True while a popup covers the board (BoardInputLock): presses, entries and
    /// releases are ignored.
    static bool IsOverUI();
    static void SetIsOverUI(bool value);
    /// True while any unit is being dragged.
    static bool DragState();
    static void SetDragState(bool value);

    // -- set-up by the controller ---------------------------------------------------------
    /// Keeps the callback when one is given, sets index, then AppendMonster(unit).
    void InitCallBack(int index, ItemCallBack callBack, std::shared_ptr<Monster> monster);
    /// Puts the unit on this cell at the cell's current position; nothing for none.
    void AppendMonster(std::shared_ptr<Monster> monster);
    /// Puts the cell's unit back on its resting place.
    void ResetItemPos();
    /// Applies a property block whose "_MainColor" is the colour.
    void SetColor(engine::Color color);
    /// Highlights the cell when it is the selected index, else shows it normal; an empty
    /// cell keeps its look while no drag is under way.
    void SetSelectState(int selectIndex);
    /// Hands a drop of the source cell's unit onto this cell to dropCallBack.
    void OnHandleDropItem(RegionItem* source);

    // -- queries -------------------------------------------------------------------------
    const std::shared_ptr<Monster>& ItemMonster() const { return itemMonster_; }
    void SetItemMonster(std::shared_ptr<Monster> monster) { itemMonster_ = std::move(monster); }
    /// The unit's MonsterID, or -1 for an empty cell.
    int ItemID() const;

    // -- pointer events -------------------------------------------------------------------
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;
    void OnPointerEnter(engine::PointerEventData& eventData) override;

    engine::MeshRenderer* meshRenderer = nullptr;
    engine::MaterialPropertyBlock materialPropertyBlock;
    int index = -1;
    /// Resting place of the cell (and of its unit); endVec is the raised place.
    engine::Vector3 startVec{};
    engine::Vector3 endVec{};
    ItemCallBack callBack;
    /// The controller's drop resolution, given with the cell's index.
    DropCallBack dropCallBack;
    engine::Vector3 mousePos{};
    engine::Vector3 screenPos{};

protected:
    void Awake() override;
    void Start() override;

private:
    /// Reads the renderer and the resting places once; Start and the controller's first
    /// use both come here, whichever is first.
    void ReadPlace();
    /// Follows the pointer while the primary button is held.
    engine::Coroutine FollowPointer();
    static bool InputAllowed();

    std::shared_ptr<Monster> itemMonster_;
    bool placeRead_ = false;
};

/// A cell kept across frames (the controller's cell array): reads null once the cell's
/// object is destroyed, and stands for the cell wherever a pointer is expected.
class CellHandle : public engine::Handle<RegionItem> {
public:
    using engine::Handle<RegionItem>::Handle;
    operator RegionItem*() const { return Get(); }
};

/// Registers the battle's scene component types (RegionItem) with the engine registry.
void RegisterBattleComponents();
