#pragma once

#include "core/HeldNoteOffs.h"
#include "core/HostWorkLane.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>

// What the host hands the audio thread that needs the controller state's lock while another
// thread holds it: parameter values, host program changes and the host's MIDI events (with the
// bytes to forward to the synthesizer, where they must wait behind what waits before them), each
// numbered with its place in the host's order and kept for whoever takes the lock next.
//
// Audio threads add without the lock, each call in a lane of its own: a second audio thread that
// calls while another is inside (a host moving the instance between its threads) writes the other
// lane. Whoever holds the lock takes both, merged by place. Once a lane's ring is full, what the
// rest of the host's calls lead to is kept exactly, so the end is the one they lead to; so is a
// forwarded note-off whose note-on still waits, which then follows that note-on. What is kept so
// is taken at a moment no audio thread is inside a lane. Nothing here allocates, and no side waits
// for another.
class DeferredHostWork
{
public:
    static constexpr int capacity = HostWorkLane::capacity;
    static constexpr int numParameters = HostWorkRun::numParameters;

    // Bank selects of numBanks or above select nothing.
    explicit DeferredHostWork (int numBanks);

    //==============================================================================================
    // Audio thread, without the state lock. Each returns the place the call took in the host's
    // order (0 when nothing was kept: only where a third audio thread calls at once).

    // A host parameter 0 to 191 and its new edit-buffer value, sent to the synthesizer at timeMs
    // or later.
    std::uint64_t addParameter (int index, int value, double timeMs) noexcept;

    // A host MIDI event at timeMs, forwarded to the synthesizer then too where forward is set.
    // False when it was not kept: a full room keeps only bank selects, program changes and the
    // forwarded note-offs of keys whose note-on still waits in it.
    bool addEvent (const juce::uint8* data, int size, bool forward, double timeMs) noexcept;

    // A host program 0 to 127 to become the edit buffer.
    std::uint64_t addHostProgram (int index) noexcept;

    //==============================================================================================
    // Any thread.

    // Something for the synthesizer waits: a message the host put later waits behind it.
    bool cableWorkWaits() const noexcept;

    // A bank select, program change or host program waits: the values it loads are not known yet.
    bool selectionWaits() const noexcept;
    std::uint64_t lastSelectionPlace() const noexcept;

    // The host program a waiting host program change selects, or -1.
    int waitingHostProgram() const noexcept;

    //==============================================================================================
    // With the state lock held: calls, in the host's order, parameter (index, value, timeMs),
    // event (data, size, forward, timeMs), hostProgram (index) and reselect (isBank, value) for
    // everything published when the call began; reselect selects even where the value is the
    // current one. While an audio thread is inside a lane, what a full room kept waits for a later
    // take, and so does everything of either lane placed after the first thing it kept. Then
    // event again for each note-off a full room held whose key has no note-on waiting any more.
    // What a full room kept comes without a time (0). Returns a place up to which everything is
    // done.
    template <typename Parameter, typename Event, typename HostProgram, typename Reselect>
    std::uint64_t take (Parameter&& parameter, Event&& event, HostProgram&& hostProgram, Reselect&& reselect);

private:
    // The places given so far, and which run each lane fills, in one word: a call's place and its
    // run come together, and the taker switches runs only where no place was given meanwhile.
    static constexpr std::uint64_t runSideBit = 1, placeStep = 2;

    struct Given
    {
        std::uint64_t place;
        int runSide;
    };

    template <typename Add>
    void inOwnLane (Add&& add) noexcept;
    Given givePlace() noexcept;
    void beginTake() noexcept;
    void beginTakeOfRings (int runSide) noexcept;
    std::uint64_t endTake() noexcept;
    HeldNoteOffs::Done doneOfLanes() const noexcept    { return { lanes[0].done(), lanes[1].done() }; }
    int indexOf (const HostWorkLane& lane) const noexcept { return (int) (&lane - lanes.data()); }

    std::array<HostWorkLane, HeldNoteOffs::numLanes> lanes;
    std::atomic<std::uint64_t> placesGiven { 0 };
    HeldNoteOffs heldNoteOffs;

    // Tests play an audio thread caught inside a lane, between taking its place and adding.
    friend struct AudioThreadInsideALane;

    JUCE_DECLARE_NON_COPYABLE (DeferredHostWork)
};

template <typename Parameter, typename Event, typename HostProgram, typename Reselect>
std::uint64_t DeferredHostWork::take (Parameter&& parameter, Event&& event, HostProgram&& hostProgram, Reselect&& reselect)
{
    beginTake();

    for (;;)
    {
        auto& lane = lanes[0].nextPlace() <= lanes[1].nextPlace() ? lanes[0] : lanes[1];

        if (lane.nextPlace() == HostWorkLane::noPlace)
            break;

        lane.doNext (parameter, event, hostProgram, reselect);
    }

    const auto upTo = endTake();
    heldNoteOffs.sendDue (doneOfLanes(), [&event] (const juce::uint8* data, int size) { event (data, size, true, 0.0); });
    return upTo;
}
