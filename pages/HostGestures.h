#pragma once

#include "model/ParameterRanges.h"

#include <array>

class MidiCntrState;

// The host gestures one page has opened. A begin for an open gesture and an end for a closed one
// are dropped, a value outside a gesture opens one first, and whatever is still open when the page
// goes ends after its last value, so the host always hears whole gestures. Message thread only.
class HostGestures
{
public:
    explicit HostGestures (MidiCntrState& state);
    ~HostGestures();

    void begin (int index);
    void value (int index, int parameterValue);
    void end (int index);

    // A value of one step (the wheel, a menu): inside a gesture already open (a press holds it) it
    // stays there, otherwise it is a whole gesture of its own.
    void step (int index, int parameterValue);

private:
    MidiCntrState& state;
    std::array<bool, ParameterRanges::tableSize> open {};

    HostGestures (const HostGestures&) = delete;
    HostGestures& operator= (const HostGestures&) = delete;
};
