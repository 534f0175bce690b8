#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Tells the window manager the size limits of a desktop window, and keeps telling it: the minimum
// and maximum of the constrainer the window's peer holds, with the position and size the framework
// last set. The framework's X11 peer writes no limits for a window that draws its own title bar,
// and its own moves and resizes (also one after each idle spell, when it makes its back buffer
// again) replace the window's size hints without them; so this watches the hints and writes the
// limits back whenever they go. Does nothing where there is no X11 display, and on other systems,
// whose peers ask the constrainer themselves.
// Message thread only.
class WindowSizeHints
{
public:
    // window: a component on the desktop; its peer's native window is the one watched.
    explicit WindowSizeHints (juce::Component& window);
    ~WindowSizeHints();

    // Writes the limits the peer's constrainer holds now.
    void publish();

    // The native window watched: a new peer of the window needs a new watch.
    void* getNativeWindow() const noexcept { return nativeWindow; }

    // Whether the window's peer is still the one watched, and so its native window still there.
    bool windowStands() const;

private:
    struct Watch;

    juce::Component& window;
    void* nativeWindow = nullptr;
    std::unique_ptr<Watch> watch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowSizeHints)
};
