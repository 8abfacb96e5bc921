/*
 * Runs one floating number from cloning its text template to shrinking it away. Both constructors
 * clone and then play at once; a later replay enters through the same two play methods. These
 * share Begin, which stops the old sequence, settles its payment and puts the clone back at its
 * start. The pending callback and its gold link a play call to the tween step that pays, so Begin
 * must run before they are set.
 */
#include "screens/DropGold.h"

#include "core/CommonCtrl.h"
#include "core/GameTools.h"
#include "engine/Random.h"
#include "screens/TextFormat.h"

namespace {
/// The camera half height the flight distances are written for (see FlightUnit).
constexpr float kFlightHalfHeight = 5.0f;
} // namespace

DropGold::DropGold(const engine::GameObject* templateObj, engine::Transform* parent, int gold,
                   engine::Vector3 worldPos, IntCallBack callBack) {
    Clone(templateObj, parent);
    PlayDropGoldAnimation(gold, worldPos, std::move(callBack));
}

DropGold::DropGold(const engine::GameObject* templateObj, engine::Transform* parent, int damage,
                   engine::Vector3 worldPos) {
    Clone(templateObj, parent);
    PlaydDropBloodAnimation(damage, worldPos);
}

DropGold::~DropGold() {
    // The tween callbacks capture this object, so the sequence must stop before the object goes.
    sequence.Kill();
}

void DropGold::Clone(const engine::GameObject* templateObj, engine::Transform* parent) {
    CompleteState = true;
    startTime = 0.5f;
    endTime = 0.3f;
    engine::GameObject* clone = GameTools::Instantiate(templateObj, parent);
    // Without a clone the handles stay empty; Begin then reports false and the gold form pays at
    // once.
    if (!clone) return;
    goldObj_ = engine::Handle<engine::GameObject>(clone);
    goldTrans_ =
        engine::Handle<engine::RectTransform>(dynamic_cast<engine::RectTransform*>(clone->transform()));
    goldText_ = engine::Handle<engine::Text>(clone->GetComponent<engine::Text>());
}

float DropGold::FlightUnit() {
    engine::Camera* ui = CommonCtrl::UICamera();
    if (!ui || !ui->orthographic) return 1.0f;
    return ui->orthographicSize / kFlightHalfHeight;
}

engine::Vector3 DropGold::BoardToUI(engine::Vector3 worldPos) {
    engine::Camera* scene = CommonCtrl::SceneCamera();
    engine::Camera* ui = CommonCtrl::UICamera();
    if (!scene || !ui) return worldPos;
    // The two cameras share only the screen, so the point travels through screen coordinates.
    return ui->ScreenToWorldPoint(scene->WorldToScreenPoint(worldPos));
}

void DropGold::Pay() {
    // The callback is moved out and cleared before it runs, so a second Pay, or one reached from
    // inside the callback, finds nothing to pay.
    IntCallBack pay = std::move(pendingPay_);
    pendingPay_ = {};
    if (pay) pay(pendingGold_);
}

bool DropGold::Begin(engine::Vector3 worldPos, std::string text) {
    CompleteState = false;
    sequence.Kill();
    // A replay that cuts a rise short still pays the gold it carried.
    Pay();
    engine::RectTransform* trans = goldTrans_.Get();
    if (!trans) {
        // The clone is gone (the screen is being torn down): nothing to show.
        CompleteState = true;
        return false;
    }
    trans->SetLocalScale(engine::Vector3::zero());
    if (engine::Text* t = goldText_.Get()) t->SetText(std::move(text));
    trans->SetPosition(BoardToUI(worldPos));
    return true;
}

void DropGold::PlayDropGoldAnimation(int gold, engine::Vector3 worldPos, IntCallBack callBack) {
    bool shown = Begin(worldPos, TextFormat::Format("+${0}", TextFormat::Gold(gold)));
    // Set only after Begin, which pays whatever is pending; set earlier, the new gold would be
    // paid before its rise.
    pendingPay_ = std::move(callBack);
    pendingGold_ = gold;
    // Pays even when the clone is missing, so a hit's gold is never lost.
    if (!shown) {
        Pay();
        return;
    }
    engine::RectTransform* trans = goldTrans_.Get();
    sequence = tween::DOTween::Sequence();
    // Scale and move run together for 0.5 s, then the payment, then 0.3 s of shrinking: idle again
    // after 0.8 s.
    sequence.Append(tween::DOScale(trans, 1.0f, startTime))
        .Join(tween::DOMoveY(trans, 2.0f * FlightUnit(), startTime))
        .AppendCallback([this] { Pay(); })
        .Append(tween::DOScale(trans, 0.0f, endTime))
        .OnComplete([this] { CompleteState = true; });
}

void DropGold::PlaydDropBloodAnimation(int damage, engine::Vector3 worldPos) {
    if (!Begin(worldPos, TextFormat::Format("-{0}", damage))) return;
    engine::RectTransform* trans = goldTrans_.Get();
    float r = engine::Random::Range(-0.5f, 0.5f);
    // With a half height of 10 the unit is 2, so r = 0.25 drifts 0.5 sideways and 0.2 down.
    engine::Vector3 target = trans->position() + engine::Vector3{r, -0.1f, 0} * FlightUnit();
    sequence = tween::DOTween::Sequence();
    sequence.Append(tween::DOScale(trans, 1.0f, startTime))
        .Join(tween::DOMove(trans, target, startTime))
        .Append(tween::DOScale(trans, 0.0f, endTime))
        .OnComplete([this] { CompleteState = true; });
}
