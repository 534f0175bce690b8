#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The pictures shared by the section panels, the keyboard drawer and its keys (loaded once per
// controller state), and the painting of a section panel's background. Message thread only.
class StsResor : public juce::Component
{
public:
    StsResor();
    ~StsResor() override;

    // A section panel's background in set A or B: width and height unscaled, drawn scaled.
    void paintGroupBackgroundA (juce::Graphics&, int width, int height, float scale) const;
    void paintGroupBackgroundB (juce::Graphics&, int width, int height, float scale) const;

    // A control's background strip: the set's tile along the top row of a width x height image.
    juce::Image makeBackgroundImageA (int width, int height) const;
    juce::Image makeBackgroundImageB (int width, int height) const;

    juce::Image keyboardHeader;
    juce::Image groupBottomLeftA, groupBottomRightA, groupTopLeftA, groupTopRightA, groupTileA;
    juce::Image groupBottomLeftB, groupBottomRightB, groupTopLeftB, groupTopRightB, groupTileB;
    juce::Image whiteKeyImage, whiteKeyDownImage;
    juce::Image blackKeyImage, blackKeyDownImage;

private:
    struct GroupSet
    {
        const juce::Image& bottomLeft;
        const juce::Image& bottomRight;
        const juce::Image& topLeft;
        const juce::Image& topRight;
        const juce::Image& tile;
    };

    static void paintGroupBackground (juce::Graphics&, const GroupSet&, int width, int height, float scale);
    static juce::Image makeBackgroundImage (const juce::Image& tile, int width, int height);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StsResor)
};
