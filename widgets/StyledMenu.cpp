#include "widgets/StyledMenu.h"

#include "model/ParDes.h"

void showStyledMenu (juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                     std::function<void (int)> onResult)
{
    // The menu window is gone before the callback runs, so the look-and-feel may go with it.
    std::shared_ptr<juce::LookAndFeel_V2> menuLook = ParDes::createMenuLookAndFeel();
    menu.setLookAndFeel (menuLook.get());
    menu.showMenuAsync (options, [menuLook, onResult = std::move (onResult)] (int result)
                        {
                            if (onResult != nullptr)
                                onResult (result);
                        });
}
