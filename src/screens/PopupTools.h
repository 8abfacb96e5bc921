#pragma once
// Small steps the popups over the board share: the banner switch, the click sound,
// the tip toast, the board's free-cell test and the popup look-ups by name.

#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "ui/PanelContainer.h"

class PopupTools {
public:
    /// The banner advertisement on or off; nothing when no facade is in the scene.
    static void ShowBanner(bool state);
    /// The click sound "btn".
    static void PlayBtn();
    /// Opens the tip panel and shows the text in it.
    static void ShowTip(const std::string& text);
    /// Whether the saved board has a free cell for a new unit.
    static bool BoardHasFreeCell();
    /// Registers the click of the dimmed background; the relay keeps one subscriber.
    static void OnMaskClick(engine::GameObject* maskObj, std::function<void()> onClick);
};
