#pragma once
// One floating number over the battle board: a clone of a text template that pops up
// over a board position and shrinks away. The gold form also carries the payment: it
// calls back with its gold at the top of its rise.
//
// The main game screen keeps these in two lists and replays idle ones (CompleteState)
// instead of cloning new text objects for every hit.

#include "core/CallBack.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "tween/Tween.h"

class DropGold {
public:
    /// Gold form: clones the template under the parent and plays the gold animation.
    DropGold(const engine::GameObject* templateObj, engine::Transform* parent, int gold,
             engine::Vector3 worldPos, IntCallBack callBack);
    /// Damage form: clones the template under the parent and plays the damage animation.
    DropGold(const engine::GameObject* templateObj, engine::Transform* parent, int damage,
             engine::Vector3 worldPos);
    ~DropGold();
    DropGold(const DropGold&) = delete;
    DropGold& operator=(const DropGold&) = delete;

    /// "+${0}": pops up, rises, pays the callback once at the top, then shrinks.
    void PlayDropGoldAnimation(int gold, engine::Vector3 worldPos, IntCallBack callBack);
    /// "-{0}": pops up and drifts a little down and to one side, then shrinks.
    void PlaydDropBloodAnimation(int damage, engine::Vector3 worldPos);

    /// The UI-camera world point over a scene-camera world point (same depth).
    static engine::Vector3 BoardToUI(engine::Vector3 worldPos);
    /// World units of the UI camera that stand for one unit of the number flights: a
    /// fifth of the camera's half height, so the flights keep their share of the screen
    /// whatever the camera's size.
    static float FlightUnit();

    /// True while the number is idle and may be reused.
    bool CompleteState = true;
    float startTime = 0.5f; ///< length of the rise
    float endTime = 0.3f;   ///< length of the shrink

    engine::GameObject* goldObj() const { return goldObj_.Get(); }
    engine::RectTransform* goldTrans() const { return goldTrans_.Get(); }
    engine::Text* goldText() const { return goldText_.Get(); }

private:
    void Clone(const engine::GameObject* templateObj, engine::Transform* parent);
    /// Runs the pending gold callback once and forgets it.
    void Pay();
    /// Stops the running animation and readies the clone at the board position.
    bool Begin(engine::Vector3 worldPos, std::string text);

    engine::Handle<engine::GameObject> goldObj_;
    engine::Handle<engine::RectTransform> goldTrans_;
    engine::Handle<engine::Text> goldText_;
    tween::Sequence sequence;
    /// The gold callback not yet run by the current rise, and its gold.
    IntCallBack pendingPay_;
    int pendingGold_ = 0;
};
