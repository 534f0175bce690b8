/*
 * Builds one panel of each section type, indexes their controls by parameter id, and turns change
 * messages from controls and envelope graphs into shown values and host gestures. Every edit goes
 * through show first, and the host hears a value only when the control's shown value changed.
 * setParamValue carries values coming in, and setLiveRepaint decides whether they redraw now or
 * later.
 */
#include "pages/ControlSet.h"

#include "core/MidiCntrState.h"
#include "model/ParDes.h"
#include "pages/SectionPanels.h"
#include "widgets/StyledMenu.h"

#include <utility>

namespace
{
constexpr int numControls = 128;

// The fold expression pushes one SectionPanelOf per index in ascending order, so panels[i] is the
// panel for index i. panel() and indexOf rely on that order.
template <size_t... index>
std::vector<std::unique_ptr<SectionPanel>> makePanels (MidiCntrState* state, std::index_sequence<index...>)
{
    std::vector<std::unique_ptr<SectionPanel>> list;
    (list.push_back (std::make_unique<SectionPanelOf<(PanelTables::Index) index>> (state)), ...);
    return list;
}

// Value index 0 is attack, 1 is decay and 2 is sustain; any other index lands on release.
float& envelopeValue (Envel& graph, int valueIndex)
{
    switch (valueIndex)
    {
        case 0:  return graph.attack;
        case 1:  return graph.decay;
        case 2:  return graph.sustain;
        default: return graph.release;
    }
}

void repaintWhenLive (Envel& graph)
{
    if (graph.liveRepaint)
        graph.repaint();
    else
        graph.repaintPending = true;
}
} // namespace

ControlSet::ControlSet (MidiCntrState& s, juce::Component& holder)
    : panels (makePanels (&s, std::make_index_sequence<PanelTables::numPanels>())), state (s)
{
    for (auto& p : panels)
        holder.addChildComponent (*p);

    // All 128 slots start null, so each control can be set at its parameter id in any order.
    paramControls.insertMultiple (0, nullptr, numControls);
    for (auto& p : panels)
        for (auto* c : p->controls)
            paramControls.set (c->paramId, c);

    // envelopes[i] points at the graph inside the panel the table names; that panel owns the
    // graph.
    for (size_t i = 0; i < envelopes.size(); ++i)
        envelopes[i] = panel (PanelTables::envelopes()[i].panel).envelope.get();

    // Listeners are attached only after both tables are complete.
    for (auto* c : paramControls)
        c->addChangeListener (this);
    for (auto* e : envelopes)
        e->addChangeListener (this);

    paramControls[10]->waveBank = state.waveBank.get();
    paramControls[14]->waveBank = state.waveBank.get();

    openValueMenu = [] (StsCont& control, std::function<void (int)> onChosen)
    {
        keepMenuOpenedBy (&control, [&]
                          { ParDes::showValueMenu (control, control.paramId, control.maxValue, std::move (onChosen)); });
    };
}

ControlSet::~ControlSet()
{
    for (auto* c : paramControls)
        c->removeChangeListener (this);
    for (auto* e : envelopes)
        e->removeChangeListener (this);
}

// The cast gives each panel's ChangeBroadcaster base address, which is the pointer a broadcaster
// passes to its listeners.
int ControlSet::indexOf (const juce::ChangeBroadcaster* source) const
{
    for (size_t i = 0; i < panels.size(); ++i)
        if (static_cast<const juce::ChangeBroadcaster*> (panels[i].get()) == source)
            return (int) i;
    return -1;
}

void ControlSet::showValue (StsCont& control, int value)
{
    control.setValue (value, ParDes::getParameterText (control.paramId, value));
}

// The control may belong to another set; for an id outside 0 to 127, only that control is updated.
void ControlSet::setParamValue (StsCont* control, int value)
{
    const int p = control->paramId;
    showValue (*control, value);
    if (! juce::isPositiveAndBelow (p, numControls))
        return;
    showValue (*paramControls[p], value);

    int valueIndex = 0;
    // If envelopeOf sets valueIndex to 1, graph.decay takes the value; the path is rebuilt before
    // any repaint so the drawing matches.
    if (const auto* e = PanelTables::envelopeOf (p, valueIndex))
    {
        auto& graph = *envelopes[(size_t) e->id];
        envelopeValue (graph, valueIndex) = (float) value;
        graph.rebuildPath();
        repaintWhenLive (graph);
    }
}

void ControlSet::setLiveRepaint (bool live)
{
    // Generic, so one body serves both StsCont and Envel items.
    auto update = [live] (auto& item)
    {
        item.liveRepaint = live;
        if (item.repaintPending)
        {
            item.repaintPending = false;
            item.repaint();
        }
    };
    for (auto* c : paramControls)
        update (*c);
    for (auto* e : envelopes)
        update (*e);
}

void ControlSet::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    for (auto* c : paramControls)
        if (static_cast<juce::ChangeBroadcaster*> (c) == source)
            return handleControlChange (*c);

    for (auto* e : envelopes)
        if (static_cast<juce::ChangeBroadcaster*> (e) == source)
            return handleEnvelopeChange (*e);
}

// A value equal to the one already held returns false.
bool ControlSet::show (StsCont& control, int value)
{
    const int before = control.currentValue;
    setParamValue (&control, value);
    return control.currentValue != before;
}

// A value the control already shows is no change: the host is told nothing.
void ControlSet::apply (StsCont& control, int value)
{
    if (show (control, value))
        gestures.value (control.paramId, control.currentValue);
}

void ControlSet::applyStep (StsCont& control, int value)
{
    if (show (control, value))
        gestures.step (control.paramId, control.currentValue);
}

// newValue is stored so that the control and the step agree.
void ControlSet::applyMenuChoice (StsCont& control, int value)
{
    if (value < 0)
        return;
    control.newValue = value;
    applyStep (control, value);
}

void ControlSet::handleControlChange (StsCont& control)
{
    const int p = control.paramId;
    switch (control.changeReason)
    {
        case StsReason::gestureBegin:  gestures.begin (p); break;
        case StsReason::gestureEnd:    gestures.end (p); break;
        // A click begins the gesture itself; apply's own begin then finds it open and queues
        // nothing more.
        case StsReason::toggleClicked: gestures.begin (p); apply (control, control.newValue); break;
        case StsReason::wheelStep:     applyStep (control, control.newValue); break;
        case StsReason::valueDragged:  apply (control, control.newValue); break;
        case StsReason::valueMenu:
        {
            // The menu answers after this returns; if the control is deleted, the SafePointer
            // becomes null and the choice is dropped.
            juce::Component::SafePointer<StsCont> target (&control);
            openValueMenu (control, [this, target] (int value)
            {
                if (target != nullptr)
                    applyMenuChoice (*target, value);
            });
            break;
        }
        default:
            break;
    }
}

void ControlSet::handleEnvelopeChange (Envel& graph)
{
    const auto& table = PanelTables::envelopes();
    if (! juce::isPositiveAndBelow (graph.envelopeId, (int) table.size()))
        return;
    const auto& params = table[(size_t) graph.envelopeId].params;

    switch (graph.changeReason)
    {
        case StsReason::gestureBegin:
            // One gesture spans every parameter of the graph.
            for (int p : params)
                gestures.begin (p);
            break;
        case StsReason::gestureEnd:
            for (int p : params)
                gestures.end (p);
            break;
        case StsReason::valueDragged:
            // The values as the drag moved them: the graph may show an older word from the host by now.
            for (size_t i = 0; i < params.size(); ++i)
                if (const auto moved = graph.movedValues[i])
                {
                    // Only moved entries are applied, each limited to its control's range: 140 on
                    // a 0 to 127 control becomes 127.
                    auto& control = *paramControls[params[i]];
                    apply (control, juce::jlimit (control.minValue, control.maxValue, (int) *moved));
                }
            break;
        default:
            break;
    }
}
