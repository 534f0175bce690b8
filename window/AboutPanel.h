#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The about box: the version over a veil, a box picture with the version text and a logo below
// it, at fixed pixel positions unless the window is too small for them, when the picture is
// centred, and drawn smaller where the window is shorter or narrower than it.
// A click, or the end of its display time, sends a change message; the main component then closes
// it. Message thread only.
class AboutPanel : public juce::Component,
                   public juce::ChangeBroadcaster,
                   public juce::Timer
{
public:
    AboutPanel();
    ~AboutPanel() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    // Closes itself (by a change message) after so many milliseconds; 0 or less: only on a click.
    void startClosingTimer (int durationMs);

    // The whole picture, box and logo, in the panel's pixels.
    juce::Rectangle<int> pictureArea() const;

    static constexpr int homeX = 300, homeY = 100;
    static constexpr int logoX = 50, logoY = 282;   // below the box, from its top left corner
    int boxX = homeX;
    int boxHeight = 295;
    int boxY = homeY;
    int boxWidth = 460;
    float pictureScale = 1.0f;
    bool timerRunning = false;
    juce::String version { "2.3.0" };
    juce::Image boxImage;
    juce::Image logoImage;

private:
    juce::Point<int> pictureSize() const;   // at scale 1

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPanel)
};
