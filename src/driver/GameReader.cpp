/*
 * Answers the driver's questions from live objects: the managers for state, panels, board and
 * units, the scene tree for names, paths and texts. Nothing is kept between calls, so a returned
 * object pointer is good only while that object lives. Geometry follows one path: world points are
 * projected to event system pixels, flipped to a top-left origin, reduced to a bounding rectangle,
 * then clipped by masks and screen where visibility matters. OpenPanels supplies the stacking
 * order that name lookup relies on, and CellObjects the numbering behind the cell count and press
 * points.
 */
#include "driver/GameReader.h"

#include <algorithm>
#include <cmath>

#include "battle/GameCtrl.h"
#include "battle/Monster.h"
#include "battle/RegionCtrl.h"
#include "battle/RegionItem.h"
#include "core/CommonCtrl.h"
#include "engine/Application.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/EventSystem.h"
#include "engine/Image.h"
#include "engine/Physics.h"
#include "engine/RectTransform.h"
#include "engine/ScrollRectLayout.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "player/UserdataCtrl.h"
#include "ui/BasePanel.h"
#include "ui/UIPanelCtrl.h"

using namespace engine;

namespace driver {

namespace {

// Indexed by the state's integer value, so the order here must match the enumeration.
// IsGameStateName accepts exactly these spellings, "Runing" included.
constexpr const char* kGameStateNames[] = {"None", "Ready", "Runing", "Pause", "Over", "Start"};
constexpr const char* kMonsterStateNames[] = {"None",    "Idle", "Run",     "Attack",
                                              "Injured", "Die",  "Victory", "Failed"};

// The bound 8 is the length of the table and has to change with it. A value outside reads as
// "None", whereas GameStateName gives the bare number.
const char* MonsterStateName(MonsterState s) {
    int i = static_cast<int>(s);
    return i >= 0 && i < 8 ? kMonsterStateNames[i] : "None";
}

/// The camera through which scene objects take pointer rays: the one carrying the
/// physics raycaster, else the scene camera, else the main camera.
Camera* SceneEventCamera() {
    // A raycaster whose object carries no camera does not end the search; the next choice is
    // tried.
    if (auto* raycaster = World::Current().FindObjectOfType<PhysicsRaycaster>())
        if (auto* cam = raycaster->GetComponent<Camera>()) return cam;
    if (Camera* cam = CommonCtrl::SceneCamera()) return cam;
    return Camera::main();
}

/// Depth first, children in sibling order, active objects only.
GameObject* FindActiveBelow(GameObject* go, const std::string& name) {
    // An inactive object ends the search of its whole branch, so a match further down is not
    // reported.
    if (!go->activeInHierarchy()) return nullptr;
    if (go->name() == name) return go;
    for (Transform* child : go->transform()->children())
        if (GameObject* hit = FindActiveBelow(child->gameObject(), name)) return hit;
    return nullptr;
}

// Smallest rectangle around the points: (10,40) and (30,20) give x 10, y 20, width 20, height 20.
// A single point gives a rectangle of zero size, and one infinite or NaN coordinate rejects the
// whole set.
std::optional<Rect> BoundsOf(const std::vector<Vector2>& points) {
    if (points.empty()) return std::nullopt;
    float x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
    for (const Vector2& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

nlohmann::ordered_json RectJson(const Rect& r) {
    using R = GameReader;
    return nlohmann::ordered_json::array(
        {R::Pixels(r.x), R::Pixels(r.y), R::Pixels(r.width), R::Pixels(r.height)});
}

// Touching an edge is not enough: on a screen 1280 wide, a rectangle starting at x 1280 is off.
// Zero-sized rectangles fail as well.
bool OnScreen(const Rect& r) {
    return r.width > 0 && r.height > 0 && r.x < Screen::width() && r.y < Screen::height() &&
           r.x + r.width > 0 && r.y + r.height > 0;
}

} // namespace

// -- game state -------------------------------------------------------------------------

std::string GameReader::GameStateName() {
    if (!GameCtrl::HasInstance()) return "None";
    int i = static_cast<int>(GameCtrl::Instance()->GameStating());
    return i >= 0 && i < 6 ? kGameStateNames[i] : std::to_string(i);
}

bool GameReader::IsGameStateName(const std::string& name) {
    return std::find(std::begin(kGameStateNames), std::end(kGameStateNames), name) !=
           std::end(kGameStateNames);
}

std::vector<OpenPanel> GameReader::OpenPanels() {
    std::vector<OpenPanel> out;
    if (!UIPanelCtrl::HasInstance()) return out;
    UIPanelCtrl* ctrl = UIPanelCtrl::Instance();
    // A dictionary entry alone does not make a panel open: its logic, view and root object must
    // all exist and the root must be active.
    for (PanelType type : ctrl->panelLogicDic.Keys()) {
        Base::BaseLogic* logic = ctrl->GetLogic(type);
        Base::BasePanel* view = logic ? logic->UiPanel() : nullptr;
        GameObject* root = view ? view->PanelObj() : nullptr;
        if (IsMissing(root) || !root->activeInHierarchy()) continue;
        out.push_back({ToString(type), static_cast<int>(view->layerType()), root});
    }
    // The sibling index breaks ties within a layer; where that is equal too, the stable sort keeps
    // the dictionary's order.
    std::stable_sort(out.begin(), out.end(), [](const OpenPanel& a, const OpenPanel& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        return a.root->transform()->GetSiblingIndex() < b.root->transform()->GetSiblingIndex();
    });
    return out;
}

bool GameReader::IsPanelOpen(const std::string& type) {
    for (const OpenPanel& p : OpenPanels())
        if (p.type == type) return true;
    return false;
}

bool GameReader::IsPanelName(const std::string& name) {
    // PanelType::None doubles as the answer for an unknown name, so "None" itself is refused too.
    return name != "None" && PanelTypeFromName(name) != PanelType::None;
}

nlohmann::ordered_json GameReader::Record() {
    if (!UserdataCtrl::HasInstance()) return nullptr;
    // The last argument turns parse exceptions off: malformed text yields a discarded value
    // instead of throwing through the reader.
    return nlohmann::ordered_json::parse(UserdataCtrl::Instance()->UserData.ToJson(), nullptr, false);
}

std::vector<int> GameReader::Board() {
    // The cells once the board is built; the saved board before that.
    if (RegionCtrl::HasInstance() && !RegionCtrl::Instance()->platfromArr.empty())
        return RegionCtrl::Instance()->board().ids();
    if (!UserdataCtrl::HasInstance()) return {};
    return UserdataCtrl::Instance()->MonsterArr();
}

nlohmann::ordered_json GameReader::Units() {
    nlohmann::ordered_json units = nlohmann::ordered_json::array();
    if (!RegionCtrl::HasInstance()) return units;
    RegionCtrl* region = RegionCtrl::Instance();
    for (const auto* list : {&region->enemyMonsterList, &region->bossMonsterList}) {
        for (const auto& unit : *list) {
            // The dead lie parked or at zero health until the next preparation clears them.
            if (!unit || IsMissing(unit->monsterObj()) || !unit->IsLiving()) continue;
            // Stays -1 for a unit that stands on no cell. The scan does not stop at a match, so if
            // two cells held the same unit the later one would be reported.
            int cell = -1;
            for (size_t i = 0; i < region->platfromArr.size(); ++i) {
                RegionItem* item = region->platfromArr[i];
                if (!IsMissing(item) && item->ItemMonster() == unit) cell = static_cast<int>(i);
            }
            // Both side and team come from the unit's own type, not from the list it was found in.
            units.push_back({{"id", unit->MonsterID},
                             {"instance", unit->InstanceID()},
                             {"side", unit->monsterType == MonsterType::Enemy ? "Enemy" : "Boss"},
                             {"team", unit->monsterType == MonsterType::Enemy ? "player" : "opponent"},
                             {"cell", cell},
                             {"hp", unit->BloodVaue},
                             {"maxHp", unit->totalBloodValue},
                             {"state", MonsterStateName(unit->CurState)}});
        }
    }
    return units;
}

nlohmann::ordered_json GameReader::State() {
    nlohmann::ordered_json panels = nlohmann::ordered_json::array();
    for (const OpenPanel& p : OpenPanels())
        panels.push_back(p.type);
    return {{"frame", Time::frameCount()},
            {"time", Seconds(Time::time())},
            {"gameState", GameStateName()},
            {"panels", panels},
            {"record", Record()},
            {"board", Board()},
            {"units", Units()},
            {"timeScale", Seconds(Time::timeScale())}};
}

// -- objects -------------------------------------------------------------------------------

GameObject* GameReader::FindByName(const std::string& name) {
    // Without this an empty name would match the first active object that has no name.
    if (name.empty()) return nullptr;
    auto panels = OpenPanels();
    // OpenPanels runs bottom to top, so it is walked backwards: when two panels hold a child of
    // the same name, the upper one wins. The scene roots are tried only after every open panel has
    // missed.
    for (auto it = panels.rbegin(); it != panels.rend(); ++it)
        if (GameObject* hit = FindActiveBelow(it->root, name)) return hit;
    for (GameObject* root : World::Current().roots())
        if (GameObject* hit = FindActiveBelow(root, name)) return hit;
    return nullptr;
}

GameObject* GameReader::FindByPath(const std::string& path) {
    if (path.empty()) return nullptr;
    // "Game/UIRoot/FirstLayer" splits into the root "Game" and the rest "UIRoot/FirstLayer".
    // Without a slash the whole path is the root's name.
    size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    for (GameObject* root : World::Current().roots()) {
        if (root->name() != first || !root->IsAlive()) continue;
        if (slash == std::string::npos) return root;
        // Roots may share a name, so a miss below one of them moves on to the next instead of
        // giving up.
        if (Transform* t = root->transform()->Find(path.substr(slash + 1))) return t->gameObject();
    }
    return nullptr;
}

// The result has the form FindByPath takes, but siblings of the same name share a path, so looking
// it up again can return a different object.
std::string GameReader::PathOf(const GameObject* go) {
    std::string path = go->name();
    for (Transform* t = go->transform()->parent(); t; t = t->parent())
        path = t->gameObject()->name() + "/" + path;
    return path;
}

std::optional<Rect> GameReader::ScreenRect(const GameObject* go) {
    if (IsMissing(go)) return std::nullopt;
    std::vector<Vector2> points;
    // UI objects are measured by their corners through the root canvas. Scene objects use their
    // box collider, or just their position when they have none.
    if (auto* rect = dynamic_cast<const RectTransform*>(go->transform())) {
        Canvas* canvas = go->GetComponentInParent<Canvas>();
        if (!canvas) return std::nullopt;
        canvas = canvas->rootCanvas();
        Vector3 corners[4];
        rect->GetWorldCorners(corners);
        for (const Vector3& c : corners)
            points.push_back(FromEventPoint(canvas->WorldToScreen(c)));
        return BoundsOf(points);
    }
    Camera* cam = SceneEventCamera();
    if (!cam) return std::nullopt;
    auto project = [&](Vector3 world) {
        Vector3 s = cam->WorldToScreenPoint(world);
        // A point at or behind the camera has no meaningful place on screen, so one such corner
        // makes the whole object count as unseen.
        if (s.z <= 0) return false;
        points.push_back(FromEventPoint({s.x, s.y}));
        return true;
    };
    if (auto* box = go->GetComponent<BoxCollider>()) {
        Vector3 center, half;
        Quaternion rotation;
        box->WorldBox(center, rotation, half);
        // The three low bits of i pick the sign on each axis, which visits all eight corners: i =
        // 5 (binary 101) gives +x, -y, +z. The rotation is applied before the centre is added.
        for (int i = 0; i < 8; ++i) {
            Vector3 corner{i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z};
            if (!project(center + rotation * corner)) return std::nullopt;
        }
        return BoundsOf(points);
    }
    // A lone point makes a zero-sized rectangle: ScreenRect still reports a position, while
    // VisibleRect returns none for it.
    if (!project(go->transform()->position())) return std::nullopt;
    return BoundsOf(points);
}

std::optional<Rect> GameReader::VisibleRect(const GameObject* go) {
    auto rect = ScreenRect(go);
    if (!rect) return std::nullopt;
    float x0 = std::max(rect->x, 0.0f), y0 = std::max(rect->y, 0.0f);
    float x1 = std::min(rect->x + rect->width, static_cast<float>(Screen::width()));
    float y1 = std::min(rect->y + rect->height, static_cast<float>(Screen::height()));
    // Starts at the parent, so a mask on the object itself does not clip it. Every enabled mask
    // further up narrows the result.
    for (Transform* t = go->transform()->parent(); t; t = t->parent()) {
        auto* mask = t->gameObject()->GetComponent<RectMask2D>();
        if (!mask || !mask->enabled()) continue;
        auto clip = ScreenRect(t->gameObject());
        // A mask that has no rectangle on screen shows nothing, so neither does its content.
        if (!clip) return std::nullopt;
        x0 = std::max(x0, clip->x), y0 = std::max(y0, clip->y);
        x1 = std::min(x1, clip->x + clip->width), y1 = std::min(y1, clip->y + clip->height);
    }
    // A rectangle from y 700 to 800 under a mask from 300 to 750 keeps 700 to 750, a height of 50.
    // When the edges meet or cross, nothing is left.
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

nlohmann::ordered_json GameReader::Describe(const GameObject* go) {
    nlohmann::ordered_json out = {{"path", PathOf(go)}, {"active", go->activeInHierarchy()}};
    // This is the full rectangle, not clipped by masks or screen; null means it could not be
    // projected.
    if (auto r = ScreenRect(go))
        out["rect"] = RectJson(*r);
    else
        out["rect"] = nullptr;
    // The keys from here on appear only if the object has the component, so a missing "text"
    // differs from an empty one.
    if (auto* text = go->GetComponent<Text>()) out["text"] = text->text();
    if (auto* image = go->GetComponent<Image>(); image && image->type == Image::Type::Filled)
        out["fill"] = Seconds(image->fillAmount());
    // The button's own flag, its enabled state and the canvas groups must all agree. Whether
    // something covers the button is not considered here.
    if (auto* button = go->GetComponent<Button>())
        out["interactable"] = button->interactable && button->enabled() && CanvasGroup::IsInteractable(go);
    return out;
}

nlohmann::ordered_json GameReader::Texts() {
    struct Item {
        Rect rect;
        nlohmann::ordered_json json;
    };
    std::vector<Item> items;
    for (GameObject* root : World::Current().roots()) {
        if (!root->activeInHierarchy()) continue;
        for (Text* text : root->GetComponentsInChildren<Text>()) {
            if (!text->isActiveAndEnabled() || text->text().empty() || text->color().a <= 0) continue;
            // A text can be opaque itself and still be faded out by the groups above it.
            if (CanvasGroup::EffectiveAlpha(text->gameObject()) <= 0) continue;
            auto rect = ScreenRect(text->gameObject());
            // VisibleRect only decides whether the text is listed; the rectangle reported is the
            // unclipped one, so it may reach past a mask or the screen edge.
            if (!rect || !OnScreen(*rect) || !VisibleRect(text->gameObject())) continue;
            items.push_back(
                {*rect,
                 {{"path", PathOf(text->gameObject())}, {"text", text->text()}, {"rect", RectJson(*rect)}}});
        }
    }
    // Compares unrounded positions: texts at y 100.01 and 100.04 both print as 100.0 but still
    // sort by y before x.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.rect.y != b.rect.y) return a.rect.y < b.rect.y;
        return a.rect.x < b.rect.x;
    });
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (auto& i : items)
        out.push_back(std::move(i.json));
    return out;
}

// -- board cells ------------------------------------------------------------------------------

namespace {

/// The board's cell objects: the controller's cells once built, else the board root's
/// children.
std::vector<GameObject*> CellObjects() {
    std::vector<GameObject*> cells;
    if (RegionCtrl::HasInstance() && !RegionCtrl::Instance()->platfromArr.empty()) {
        // A missing cell keeps its slot as null, so that the indices of the cells after it do not
        // shift.
        for (RegionItem* cell : RegionCtrl::Instance()->platfromArr)
            cells.push_back(IsMissing(cell) ? nullptr : cell->gameObject());
        return cells;
    }
    if (Transform* board = CommonCtrl::MonsterTrans())
        for (Transform* child : board->children())
            cells.push_back(child->gameObject());
    return cells;
}

} // namespace

// Counts null slots too, so an index below this number can still have no screen point.
int GameReader::CellCount() {
    return static_cast<int>(CellObjects().size());
}

std::optional<Vector2> GameReader::CellScreenPoint(int cell) {
    auto cells = CellObjects();
    if (cell < 0 || cell >= static_cast<int>(cells.size()) || IsMissing(cells[cell])) return std::nullopt;
    GameObject* go = cells[cell];
    Camera* cam = SceneEventCamera();
    if (!cam) return std::nullopt;
    Vector3 s = cam->WorldToScreenPoint(go->transform()->position());
    if (s.z <= 0) return std::nullopt;
    const Vector2 centre = FromEventPoint({s.x, s.y});
    auto onScreen = [](Vector2 p) {
        return p.x >= 0 && p.y >= 0 && p.x < Screen::width() && p.y < Screen::height();
    };
    // A finger aims at a part of the cell it can see: the middle if nothing covers it,
    // else the nearest uncovered point of the cell's outline on screen.
    std::vector<Vector2> candidates{centre};
    if (auto rect = ScreenRect(go)) {
        // Samples the middles of a 7 by 7 grid, 49 points, none of them on the border: a rectangle
        // 70 wide starting at x 0 is tried at 5, 15, up to 65.
        constexpr int kGrid = 7;
        for (int i = 0; i < kGrid; ++i)
            for (int j = 0; j < kGrid; ++j)
                candidates.push_back({rect->x + rect->width * (i + 0.5f) / kGrid,
                                      rect->y + rect->height * (j + 0.5f) / kGrid});
        // Sorting starts after the first entry to keep the centre in front; the rest are ordered
        // by distance from it, so the first hit is the nearest one.
        std::stable_sort(candidates.begin() + 1, candidates.end(), [&](Vector2 a, Vector2 b) {
            return (a - centre).sqrMagnitude() < (b - centre).sqrMagnitude();
        });
    }
    EventSystem& events = EventSystem::Current();
    for (Vector2 p : candidates) {
        if (!onScreen(p)) continue;
        // The raycast expects the bottom-left origin, hence the conversion. Only the front hit
        // counts, and it must belong to the cell's own subtree; a panel above the cell rules the
        // point out.
        auto hits = events.RaycastAll(ToEventPoint(p));
        if (hits.empty() || IsMissing(hits.front().gameObject)) continue;
        if (hits.front().gameObject->transform()->IsChildOf(go->transform())) return p;
    }
    // With every candidate covered, the centre is returned all the same and the press lands on
    // whatever lies over the cell. A result therefore does not promise that the cell is reachable.
    if (!onScreen(centre)) return std::nullopt;
    return centre;
}

// -- conversions ---------------------------------------------------------------------------------

double GameReader::Seconds(float v) {
    // Widening to double before rounding drops the float's noise: 0.1f is about 0.10000000149 as a
    // double and comes out as 0.1.
    return std::round(static_cast<double>(v) * 1e6) / 1e6;
}
double GameReader::Pixels(float v) {
    return std::round(static_cast<double>(v) * 10) / 10;
}

// The flip is its own inverse: on a screen 720 high, y 100 becomes 620 and 620 becomes 100 again.
Vector2 GameReader::ToEventPoint(Vector2 p) {
    return {p.x, static_cast<float>(Screen::height()) - p.y};
}
Vector2 GameReader::FromEventPoint(Vector2 p) {
    return {p.x, static_cast<float>(Screen::height()) - p.y};
}

} // namespace driver
