#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Message thread: shows a popup menu in the program's menu colours and returns at once; onResult
// gets the chosen id, or 0 for a dismissal. Callers guard what they touch in it with a SafePointer.
void showStyledMenu (juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                     std::function<void (int)> onResult);

// Message thread: runs show, which opens one menu, and keeps that menu's window together with the
// component that opened it, so that the opener's window can dismiss it when it goes away.
void keepMenuOpenedBy (juce::Component* opener, const std::function<void()>& show);

// Message thread: dismisses every kept menu still shown whose opener lies in window or is gone.
void dismissMenusOpenedIn (const juce::Component& window);
