#pragma once
// Registers the popups around the board (settings, rating, network, off-line, the
// unit catalogues, the new-unit panel and the scene selection) with the panel
// factory, logic and view by class name.

void RegisterSideScreens();
