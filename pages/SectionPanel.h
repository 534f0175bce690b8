#pragma once

#include "pages/PanelTables.h"
#include "widgets/Envel.h"
#include "widgets/StsBut.h"
#include "widgets/StsCont.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MidiCntrState;

// One section of the synthesizer on the editor page: its controls, its envelope graph or page
// button, and the framed, tiled background with its titles, all built from its table. A ctrl-click
// or right-click on its own background sends a change message. Message thread only.
class SectionPanel : public juce::Component,
                     public juce::ChangeBroadcaster
{
public:
    SectionPanel (MidiCntrState* owner, const PanelTables::Panel& table);
    ~SectionPanel() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override {}

    // Places the panel at its base rectangle, its controls and extra child for scale s.
    void setScale (float s);

    // The control of a parameter in this panel, or nullptr.
    StsCont* controlFor (int paramId) const;

    MidiCntrState* const owner;
    const PanelTables::Panel& table;
    int baseX = 0, baseY = 0, baseHeight = 0, baseWidth = 0;
    juce::OwnedArray<StsCont> controls;   // table order
    float scale = 1.0f;
    std::unique_ptr<Envel> envelope;
    std::unique_ptr<StsBut> seqButton;

private:
    void addControl (const PanelTables::Control&);
    void paintBackground (juce::Graphics&) const;

    // Each shown control gets what the panel paints under it, so no seam shows around it.
    void refreshControlBackgrounds();
    bool backgroundsStale = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SectionPanel)
};
