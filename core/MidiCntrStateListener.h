#pragma once

class MidiCntrState;

// Told after each event the controller state posts, on the posting thread with the state's lock
// held: an implementation only schedules work for the message thread.
class MidiCntrStateListener
{
public:
    virtual ~MidiCntrStateListener() = default;
    virtual void midiCntrStateChanged (MidiCntrState* state) = 0;
};
