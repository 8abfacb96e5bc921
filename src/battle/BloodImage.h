#pragma once
// A unit's health bar on the HUD: a bar object below the shared HUD rectangle whose
// child "Blood" is a filled image. It follows the unit by projecting the unit's world
// position through the scene camera and back through the UI camera.

#include <memory>

#include "battle/MonsterType.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Math.h"

class BloodImage {
public:
    static constexpr const char* imagePath = "Panel/BloodImage";
    /// The HUD rectangle that hosts every bar; the main game screen sets it.
    static engine::Transform* parentTrans();
    static void SetParentTrans(engine::Transform* parent);

    /// Loads the bar under parentTrans with the side's colour, full, at the position.
    BloodImage(engine::Vector3 position, MonsterType monsterType);

    /// Places the bar 0.8 above the unit's projected position and fills it.
    void UpdateBloodPos(engine::Vector3 position, float value);
    /// Shows the unit's level badge at the bar's left end (the child "Badge"); none
    /// hides it. On the HUD it never turns with the unit, and it goes with the bar.
    void SetBadge(std::shared_ptr<engine::Sprite> sprite);
    /// Destroys the bar's object.
    void Dispose();

    engine::RectTransform* bloodTrans() const;
    engine::Image* bloodImage() const { return bloodImage_.Get(); }
    engine::Image* badgeImage() const { return badgeImage_.Get(); }

private:
    engine::Handle<engine::Transform> bloodTrans_;
    engine::Handle<engine::Image> bloodImage_;
    engine::Handle<engine::Image> badgeImage_;
};
