/*
 * Draws a unit's health bar on the HUD. The main screen first publishes the parent rectangle,
 * which is kept per BloodHud instance; each bar then loads its object below it and looks up its
 * parts by child name. A missing object or child leaves its handle empty, and the later calls skip
 * that part.
 */
#include "battle/BloodImage.h"

#include "core/CommonCtrl.h"
#include "core/GameTools.h"
#include "core/Singleton.h"
#include "engine/RectTransform.h"
#include "services/AtlasCtrl.h"

using namespace engine;

namespace {
/// The HUD rectangle the main screen publishes, owned like any other manager.
class BloodHud : public Singleton<BloodHud> {
public:
    // Nothing to release: the rectangle is held by a handle and not owned.
    void Dispose() override {}
    Handle<Transform> parent;
};
} // namespace

Transform* BloodImage::parentTrans() {
    return BloodHud::Instance()->parent.Get();
}
void BloodImage::SetParentTrans(Transform* parent) {
    BloodHud::Instance()->parent = parent;
}

BloodImage::BloodImage(Vector3 position, MonsterType monsterType) {
    GameObject* obj = GameTools::ResourceLoad(imagePath, parentTrans());
    if (obj) {
        bloodTrans_ = obj->transform();
        // Bars go under the HUD's own parts (its bars, tip bubble, hand, floating numbers),
        // which they would otherwise cover, having been added after them.
        if (obj->transform()->parent()) obj->transform()->SetAsFirstSibling();
        if (Transform* blood = obj->transform()->Find("Blood")) {
            bloodImage_ = blood->gameObject()->GetComponent<Image>();
            if (Image* img = bloodImage_.Get())
                img->SetSprite(AtlasCtrl::Instance()->LoadSprite(
                    "Game", monsterType == MonsterType::Boss ? "GA_Bloodred_001" : "GA_Bloodgreen_001"));
        }
        if (Transform* badge = obj->transform()->Find("Badge"))
            badgeImage_ = badge->gameObject()->GetComponent<Image>();
    }
    // The first placement also sets the fill to 1, a full bar.
    UpdateBloodPos(position, 1);
}

RectTransform* BloodImage::bloodTrans() const {
    return dynamic_cast<RectTransform*>(bloodTrans_.Get());
}

void BloodImage::UpdateBloodPos(Vector3 position, float value) {
    Transform* bar = bloodTrans_.Get();
    Camera* scene = CommonCtrl::SceneCamera();
    Camera* ui = CommonCtrl::UICamera();
    // Without a bar or one of the cameras the bar stays where it is, but the fill below is still
    // updated.
    if (bar && scene && ui) {
        Vector3 screen = scene->WorldToScreenPoint(position);
        // The 0.8 is added after the projection, in the UI camera's space, so the gap does not
        // shrink with the unit's distance from the scene camera.
        bar->SetPosition(ui->ScreenToWorldPoint(screen) + Vector3{0, 0.8f, 0});
    }
    if (Image* img = bloodImage_.Get()) img->SetFillAmount(value);
}

void BloodImage::SetBadge(std::shared_ptr<Sprite> sprite) {
    Image* badge = badgeImage_.Get();
    if (!badge) return;
    // Read before the move below, which leaves the pointer empty.
    const bool shown = sprite != nullptr;
    badge->SetSprite(std::move(sprite));
    badge->gameObject()->SetActive(shown);
}

void BloodImage::Dispose() {
    if (Transform* t = bloodTrans_.Get()) Object::Destroy(t->gameObject());
    bloodTrans_.Reset();
    bloodImage_.Reset();
}
