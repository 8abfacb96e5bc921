#pragma once
// Kinds of pooled particle effects; the numbers are stored in the pool asset.

#include <string_view>

enum class EffectPoolType : int {
    LevelUpEffect = 0,
    OverEffect = 1,
    GoldEffect = 2,
    BloodEffect = 3,
    UpGradeEffect = 4,
};

constexpr std::string_view EffectPoolTypeName(EffectPoolType type) {
    switch (type) {
    case EffectPoolType::LevelUpEffect:
        return "LevelUpEffect";
    case EffectPoolType::OverEffect:
        return "OverEffect";
    case EffectPoolType::GoldEffect:
        return "GoldEffect";
    case EffectPoolType::BloodEffect:
        return "BloodEffect";
    case EffectPoolType::UpGradeEffect:
        return "UpGradeEffect";
    }
    return {};
}
