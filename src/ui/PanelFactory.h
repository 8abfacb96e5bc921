#pragma once
// By-name factories of the panel classes: the logic named in a configuration row and
// the view named after the panel type. Screens register their classes at start-up
// (the registry belongs to the current world; registering a name again replaces it).

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "ui/BaseLogic.h"
#include "ui/BasePanel.h"

class PanelFactory {
public:
    using LogicMaker = std::function<std::unique_ptr<Base::BaseLogic>()>;
    using PanelMaker = std::function<std::unique_ptr<Base::BasePanel>()>;

    template <class T>
    static void RegisterLogic(std::string className) {
        static_assert(std::is_base_of_v<Base::BaseLogic, T> && !std::is_same_v<Base::BaseLogic, T>,
                      "a logic class derives from Base::BaseLogic");
        AddLogic(std::move(className), [] { return Base::BaseLogic::Create<T>(); });
    }
    template <class T>
    static void RegisterPanel(std::string className) {
        static_assert(std::is_base_of_v<Base::BasePanel, T> && !std::is_same_v<Base::BasePanel, T>,
                      "a view class derives from Base::BasePanel");
        AddPanel(std::move(className), [] { return std::make_unique<T>(); });
    }

    /// A new logic of the class (registered and awoken), or null for an unknown name.
    static std::unique_ptr<Base::BaseLogic> CreateLogic(std::string_view className);
    /// A new view of the class, or null for an unknown name.
    static std::unique_ptr<Base::BasePanel> CreatePanel(std::string_view className);
    static bool HasLogic(std::string_view className);
    static bool HasPanel(std::string_view className);
    static void Unregister(std::string_view className);

private:
    static void AddLogic(std::string className, LogicMaker maker);
    static void AddPanel(std::string className, PanelMaker maker);
};
