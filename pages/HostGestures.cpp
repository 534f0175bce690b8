/*
 * Tracks which parameters have an open host gesture and queues a begin or an end only when that
 * changes, so repeated begins or ends for one parameter queue one event each.
 */
#include "pages/HostGestures.h"

#include "core/MidiCntrState.h"

HostGestures::HostGestures (MidiCntrState& s) : state (s) {}

HostGestures::~HostGestures()
{
    // Closes every gesture still open when the set goes away.
    for (int index = 0; index < (int) open.size(); ++index)
        end (index);
}

void HostGestures::begin (int index)
{
    if (! juce::isPositiveAndBelow (index, (int) open.size()) || open[(size_t) index])
        return;

    open[(size_t) index] = true;
    state.hostQueue->queueGestureBegin (index);
}

void HostGestures::value (int index, int parameterValue)
{
    begin (index);
    state.setHostParameter (index, parameterValue);
}

void HostGestures::step (int index, int parameterValue)
{
    // Decided before value() opens the gesture: a step outside a held gesture gets its own begin
    // and end.
    const bool own = juce::isPositiveAndBelow (index, (int) open.size()) && ! open[(size_t) index];
    value (index, parameterValue);
    if (own)
        end (index);
}

void HostGestures::end (int index)
{
    if (! juce::isPositiveAndBelow (index, (int) open.size()) || ! open[(size_t) index])
        return;

    open[(size_t) index] = false;
    state.hostQueue->queueGestureEnd (index);
}
