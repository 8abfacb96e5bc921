#pragma once
// A homing arrow from the pool: it moves a fixed 2 units per update towards its
// target's current position and calls its completion once when it is within 1 unit
// (squared distance 1). The shooter owns it, steps it once per frame and disposes it.

#include "core/CallBack.h"
#include "engine/GameObject.h"
#include "engine/Math.h"

class Arrow {
public:
    /// Takes an object from the Arrow pool at the launch point, scaled 3, its up axis
    /// facing back along the flight.
    Arrow(engine::Transform* launchTrans, engine::Transform* targetTrans, CallBack doneCallBack);

    /// One flight step; after arrival it does nothing.
    void OnUpdaten();
    /// Back to the pool and the hide position; the completion is dropped.
    void Dispose();

    bool ReachState() const { return reachState; }
    engine::Vector3 Position() const { return position; }
    engine::GameObject* ArrowObj() const { return arrowObj.Get(); }

    engine::Vector3 moveDirection;
    float arrowSpeed = 2.0f;

private:
    void SetPosition(engine::Vector3 p);

    engine::Handle<engine::Transform> arrowTrans;
    engine::Handle<engine::GameObject> arrowObj;
    bool reachState = false;
    engine::Handle<engine::Transform> targetTrans;
    CallBack doneCallBack;
    /// Where the arrow is; kept here too so a flight without a pooled object still
    /// follows the same path.
    engine::Vector3 position;
};
