#include "player/UserdataCtrl.h"

#include <algorithm>

#include "core/ConstValue.h"
#include "player/JsonTools.h"

void UserdataCtrl::Init() {
    UserData = JsonTools::ReadJson<::UserData>(fileName);
}

void UserdataCtrl::WriteData() {
    JsonTools::WriteJson(fileName, UserData);
}

void UserdataCtrl::UpdateGold(float cost) {
    UserData.goldNum += cost;
    WriteData();
}

void UserdataCtrl::UpdateLeftLevel(int lv) {
    UserData.leftLevel = lv == 0 ? std::min(UserData.leftLevel + 1, ConstValue::MaxGoldValue) : lv;
    WriteData();
}

void UserdataCtrl::UpdateRightLevel(int lv) {
    UserData.rightLevel = lv == 0 ? std::min(UserData.rightLevel + 1, ConstValue::MaxGoldValue) : lv;
    WriteData();
}

void UserdataCtrl::UpdateUserLevel() {
    UserData.level = std::min(UserData.level + 1, ConstValue::MaxLevelValue);
    WriteData();
}

void UserdataCtrl::UpdateMonsterArr(std::vector<int> arr) {
    UserData.monsterArr = std::move(arr);
    UserData.UpdateCombat();
    WriteData();
}

void UserdataCtrl::UpdateGameCount() {
    ++UserData.gameCount;
    WriteData();
}

void UserdataCtrl::UpdateTutorialStep(int step) {
    UserData.tutorialStep = step;
    WriteData();
}

void UserdataCtrl::UpdateSceneId(int id) {
    UserData.sceneId = id;
    WriteData();
}

void UserdataCtrl::AddScene(int sceneId) {
    UserData.AddScene(sceneId);
    WriteData();
}

void UserdataCtrl::UpdateMusicState(int state) {
    UserData.musicState = state;
    WriteData();
}

void UserdataCtrl::UpdateSoundState(int state) {
    UserData.soundState = state;
    WriteData();
}

void UserdataCtrl::UpdateVibState(int state) {
    UserData.vibState = state;
    WriteData();
}

bool UserdataCtrl::UpdateAttackMaxLv(int lv) {
    const bool changed = lv > UserData.attackMaxLv;
    if (changed) UserData.attackMaxLv = lv;
    WriteData();
    return changed;
}

bool UserdataCtrl::UpdateLongMaxLv(int lv) {
    const bool changed = lv > UserData.longMaxLv;
    if (changed) UserData.longMaxLv = lv;
    WriteData();
    return changed;
}

void UserdataCtrl::UpdateRateState(int state) {
    UserData.rateState = state;
    WriteData();
}

void UserdataCtrl::UpdateRateTimestamp() {
    UserData.rateTimestamp = ::UserData::ToTimestamp();
    WriteData();
}

bool UserdataCtrl::IsRate() const {
    return ::UserData::IsNewDay(UserData.rateTimestamp) && UserData.gameCount % 3 == 0 &&
           UserData.rateState != 1;
}
