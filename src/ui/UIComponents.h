#pragma once
// Registers the UI framework's component types, so panel templates can carry them.

void RegisterUIComponents();
