#include "widgets/StyledMenu.h"

#include "model/ParDes.h"

namespace
{
struct KeptMenu
{
    juce::Component::SafePointer<juce::Component> menuWindow, opener;
};

std::vector<KeptMenu>& keptMenus()
{
    static std::vector<KeptMenu> menus;
    return menus;
}
} // namespace

void showStyledMenu (juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                     std::function<void (int)> onResult)
{
    // A menu at the mouse belongs to whatever was clicked to open it.
    auto* opener = options.getTargetComponent();
    if (opener == nullptr)
        opener = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();

    // The menu window is gone before the callback runs, so the look-and-feel may go with it.
    std::shared_ptr<juce::LookAndFeel_V2> menuLook = ParDes::createMenuLookAndFeel();
    menu.setLookAndFeel (menuLook.get());
    keepMenuOpenedBy (opener, [&]
    {
        menu.showMenuAsync (options, [menuLook, onResult = std::move (onResult)] (int result)
                            {
                                if (onResult != nullptr)
                                    onResult (result);
                            });
    });
}

void keepMenuOpenedBy (juce::Component* opener, const std::function<void()>& show)
{
    auto& menus = keptMenus();
    menus.erase (std::remove_if (menus.begin(), menus.end(), [] (const KeptMenu& m) { return m.menuWindow == nullptr; }),
                 menus.end());

    // A shown menu window is the newest modal component; an empty menu shows none.
    auto* before = juce::Component::getCurrentlyModalComponent();
    show();
    if (auto* menuWindow = juce::Component::getCurrentlyModalComponent(); menuWindow != before && menuWindow != nullptr)
        menus.push_back ({ menuWindow, opener });
}

void dismissMenusOpenedIn (const juce::Component& window)
{
    // Copied first: a dismissal may open nothing but does run code that could keep another menu.
    const auto menus = keptMenus();
    for (const auto& m : menus)
    {
        const bool ours = m.opener == nullptr || m.opener == &window || window.isParentOf (m.opener);
        if (m.menuWindow != nullptr && ours)
            m.menuWindow->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    }
}
