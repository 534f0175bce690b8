#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Message thread: shows a popup menu in the program's menu colours and returns at once; onResult
// gets the chosen id, or 0 for a dismissal. Callers guard what they touch in it with a SafePointer.
void showStyledMenu (juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                     std::function<void (int)> onResult);
