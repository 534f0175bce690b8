#pragma once

#include "pages/ControlSet.h"
#include "widgets/LCD_Comp.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MidiCntrState;

// The editor page: all 128 program parameters in the 18 section panels, laid out as the
// synthesizer's signal flow, with the program display, the pictures and the orange wiring.
// Every edit reaches the host and the synthesizer through its control set. Message thread only.
class EditorPanel : public juce::Component,
                    public juce::ChangeBroadcaster
{
public:
    explicit EditorPanel (MidiCntrState* state);
    ~EditorPanel() override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;

    // Lays the page out for a scale: the user-interface scale, or that times 0.553827 as the inset
    // of the sequencer page.
    void setScale (float s);

    // A value from elsewhere (synthesizer, host, new program) on a control and on this page's own.
    void setParamValue (StsCont* control, int value) { controlSet.setParamValue (control, value); }

    MidiCntrState* const midiCntrState;
    juce::Image makerLogoPicture, synthLogoPicture, productLogoPicture, arcPicture;
    float scale = 1.0f;
    ControlSet controlSet;
    juce::Array<StsCont*>& paramControls { controlSet.paramControls };
    LCD_Comp programDisplay;
    juce::Image arrowDownPicture, arrowLeftPicture, arrowRightPicture, arrowUpPicture;
    juce::Image dotPicture, ringPicture;

    static constexpr float insetFactor = 0.553827f;   // 890 / 1607

private:
    void drawPicture (juce::Graphics&, const juce::Image&, float x, float y, float w, float h) const;
    void drawWiring (juce::Graphics&) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorPanel)
};
