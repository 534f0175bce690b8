#pragma once

#include "pages/HostGestures.h"
#include "pages/SectionPanel.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class MidiCntrState;

// The 18 section panels of one page with their 128 controls and three envelope graphs, and the
// road every edit on them takes: the control shows the accepted value, the host hears the gesture
// and the value, and the processor passes the value on to the synthesizer. The editor page and the
// group focus overlay each hold one. Message thread only.
class ControlSet : private juce::ChangeListener
{
public:
    // Opens a value menu for a control and later calls back with the chosen value or -1.
    using MenuOpener = std::function<void (StsCont&, std::function<void (int)>)>;

    // Creates the panels as hidden children of holder and listens to their controls and graphs.
    ControlSet (MidiCntrState& state, juce::Component& holder);
    ~ControlSet() override;

    // Shows a value with its text on a control (of any set) and on this set's control of the same
    // parameter, and mirrors envelope parameters into this set's graph.
    void setParamValue (StsCont* control, int value);

    // Reason 99 after the menu: a chosen value (0 or more) goes the way of a wheel step.
    void applyMenuChoice (StsCont& control, int value);

    // Live: value changes repaint at once, and those deferred meanwhile are drawn now.
    // Deferred: value changes only mark the control or graph for later.
    void setLiveRepaint (bool live);

    // The index of one of this set's panels in the page's member order, or -1.
    int indexOf (const juce::ChangeBroadcaster* panel) const;

    SectionPanel& panel (PanelTables::Index index) const { return *panels[(size_t) index]; }

    std::vector<std::unique_ptr<SectionPanel>> panels;   // the page's member order
    juce::Array<StsCont*> paramControls;                 // entry i edits parameter i; owned by the panels
    std::array<Envel*, 3> envelopes {};                  // Amp, LowPassFlt, Env3
    MenuOpener openValueMenu;

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void handleControlChange (StsCont& control);
    void handleEnvelopeChange (Envel& graph);
    bool show (StsCont& control, int value);        // true when the control took a new value
    void apply (StsCont& control, int value);        // inside the gesture a press opened
    void applyStep (StsCont& control, int value);    // inside a held gesture, else one of its own
    void showValue (StsCont& control, int value);

    MidiCntrState& state;
    HostGestures gestures { state };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlSet)
};
