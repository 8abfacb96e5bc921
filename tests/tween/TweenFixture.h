#pragma once
// A fresh world stepped with 1/8 s frames: the frame time is exact in binary, so
// tween times like 0.25 s or 0.5 s end on a known frame.

#include <gtest/gtest.h>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "tween/Tween.h"

class TweenFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 0.125f;

    TweenFixture() { world.SetFrameTime(kFrame); }

    engine::Transform* NewTransform(const char* name = "T") {
        return engine::GameObject::Create(name)->transform();
    }
    engine::RectTransform* NewRect(const char* name = "R") {
        return engine::GameObject::CreateUI(name)->GetComponent<engine::RectTransform>();
    }

    engine::World world;
    engine::LogCapture log;
};
