/*
 * Carries one shot from launch to landing. The constructor takes a pooled object and aims it, each
 * update re-aims from the stored position and steps, and Dispose hands the object back. The pooled
 * object merely mirrors the stored position, so a missing one changes nothing in the flight or its
 * landing.
 */
#include "battle/Arrow.h"

#include "core/ConstValue.h"
#include "pool/GamePoolCtrl.h"

using namespace engine;

Arrow::Arrow(Transform* launchTrans, Transform* target, CallBack done) {
    moveDirection = Vector3::zero();
    arrowSpeed = 2.0f;
    if (GameObject* obj = GamePoolCtrl::Instance()->GetPoolObjByType(PoolType::Arrow)) {
        arrowObj = obj;
        arrowTrans = obj->transform();
    }
    targetTrans = target;
    reachState = false;
    Vector3 launch = launchTrans ? launchTrans->position() : Vector3::zero();
    SetPosition(launch);
    if (Transform* t = arrowTrans.Get()) t->SetLocalScale({3, 3, 3});
    Vector3 to = target ? target->position() : launch;
    moveDirection = (to - launch).normalized() * arrowSpeed;
    if (Transform* t = arrowTrans.Get()) t->SetUp(-moveDirection);
    doneCallBack = std::move(done);
}

void Arrow::SetPosition(Vector3 p) {
    position = p;
    if (Transform* t = arrowTrans.Get()) t->SetPosition(p);
}

void Arrow::OnUpdaten() {
    if (reachState) return;
    Transform* target = targetTrans.Get();
    if (!target) return; // a target whose object is gone is never reached
    Vector3 aim = target->position();
    moveDirection = (aim - position).normalized() * 2.0f;
    SetPosition(position + moveDirection);
    // The reach fits the step of 2: from 3 units away the arrow stops 1 short, from 1.2 it ends
    // 0.8 past, and both count as landed.
    if ((aim - position).sqrMagnitude() <= 1.0f) {
        if (doneCallBack) doneCallBack();
        reachState = true;
    }
}

void Arrow::Dispose() {
    if (GameObject* obj = arrowObj.Get()) GamePoolCtrl::Instance()->RecycleByPoolType(PoolType::Arrow, obj);
    SetPosition(ConstValue::HideVec);
    doneCallBack = {};
}
