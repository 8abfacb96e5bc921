#pragma once
// A unit's health bar on the HUD: a bar object below the shared HUD rectangle whose
// child "Blood" is a filled image. It follows the unit by projecting the unit's world
// position through the scene camera and back through the UI camera.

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
    /// Destroys the bar's object.
    void Dispose();

    engine::RectTransform* bloodTrans() const;
    engine::Image* bloodImage() const { return bloodImage_.Get(); }

private:
    engine::Handle<engine::Transform> bloodTrans_;
    engine::Handle<engine::Image> bloodImage_;
};
