/*
 * Animates popups by scale, growing from zero on opening and shrinking to zero on closing, for the
 * times in ConstValue. A missing rectangle starts no tween, so its callback is not called either.
 */
#include "core/ConstValue.h"
#include "core/GameTools.h"
#include "tween/Tween.h"

using namespace engine;

void GameTools::PlayOpenTweener(RectTransform* rect, const CallBack& callBack, tween::Ease ease) {
    if (IsMissing(rect)) return;
    rect->SetLocalScale(Vector3::zero());
    tween::DOScale(rect, 1.0f, ConstValue::OpenScaleTime).SetEase(ease).OnComplete([callBack] {
        if (callBack) callBack();
    });
}

void GameTools::PlayCloseTweener(RectTransform* rect, const CallBack& callBack) {
    if (IsMissing(rect)) return;
    tween::DOScale(rect, 0.0f, ConstValue::CloseScaleTime).SetEase(tween::Ease::InOutFlash).OnComplete([callBack] {
        if (callBack) callBack();
    });
}
