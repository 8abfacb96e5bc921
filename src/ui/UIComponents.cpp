/*
 * Registers the UI component classes with the engine; the guide shapes are registered separately
 * because GuideController looks them up as components beside itself.
 */
#include "ui/UIComponents.h"

#include "engine/ComponentRegistry.h"
#include "ui/GuideController.h"
#include "ui/PanelContainer.h"
#include "ui/UIEventListener.h"

void RegisterUIComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<PanelContainer>();
    ComponentRegistry::Register<UIEventListener>();
    ComponentRegistry::Register<GuideController>();
    ComponentRegistry::Register<CircleGuide>();
    ComponentRegistry::Register<RectGuide>();
}
