/*
 * Creates logics and views by class name from two separate tables of maker functions. The Register
 * templates fill the tables through AddLogic and AddPanel; the Create calls look a maker up and
 * run it, so each successful call builds a new object owned by the caller.
 */
#include "ui/PanelFactory.h"

#include <map>

#include "engine/World.h"

namespace {
// The transparent comparator std::less<> lets find take a string_view without building a
// std::string.
struct Tables {
    std::map<std::string, PanelFactory::LogicMaker, std::less<>> logics;
    std::map<std::string, PanelFactory::PanelMaker, std::less<>> panels;
};
// Per world: a world knows the classes its game registered, no other world's.
Tables& TheTables() {
    return engine::WorldLocal<Tables>();
}
} // namespace

void PanelFactory::AddLogic(std::string className, LogicMaker maker) {
    TheTables().logics[std::move(className)] = std::move(maker);
}

void PanelFactory::AddPanel(std::string className, PanelMaker maker) {
    TheTables().panels[std::move(className)] = std::move(maker);
}

std::unique_ptr<Base::BaseLogic> PanelFactory::CreateLogic(std::string_view className) {
    auto& t = TheTables().logics;
    auto it = t.find(className);
    return it == t.end() ? nullptr : it->second();
}

std::unique_ptr<Base::BasePanel> PanelFactory::CreatePanel(std::string_view className) {
    auto& t = TheTables().panels;
    auto it = t.find(className);
    return it == t.end() ? nullptr : it->second();
}

bool PanelFactory::HasLogic(std::string_view className) {
    return TheTables().logics.find(className) != TheTables().logics.end();
}

bool PanelFactory::HasPanel(std::string_view className) {
    return TheTables().panels.find(className) != TheTables().panels.end();
}

// Removes the name from both tables, and an unknown name is ignored. Objects already created are
// not touched.
void PanelFactory::Unregister(std::string_view className) {
    auto& t = TheTables();
    if (auto it = t.logics.find(className); it != t.logics.end()) t.logics.erase(it);
    if (auto it = t.panels.find(className); it != t.panels.end()) t.panels.erase(it);
}
