#pragma once

#include "window/WindowSizeHints.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Keeps the limits of the top-level window an editor sits in (the Standalone's window) those of the
// editor plus the window's frame and bars around it: in the window's constrainer and in what the
// window tells the window manager, after every move or resize of the window.
// Message thread only.
class WindowLimits : private juce::ComponentListener
{
public:
    WindowLimits (juce::ResizableWindow& window, juce::AudioProcessorEditor& editor);
    ~WindowLimits() override;

    juce::ResizableWindow* getWindow() const noexcept { return window.getComponent(); }

    // Sets and publishes the limits again (also after the window changed its peer).
    void update();

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    juce::Component::SafePointer<juce::ResizableWindow> window;
    std::vector<juce::Component::SafePointer<juce::Component>> watched;   // the editor up to the window
    juce::AudioProcessorEditor& editor;
    std::unique_ptr<WindowSizeHints> hints;   // of the window's present peer
    bool updating = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowLimits)
};
