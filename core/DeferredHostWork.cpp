#include "core/DeferredHostWork.h"

#include <algorithm>

DeferredHostWork::DeferredHostWork (int numBanks)
    : lanes { { HostWorkLane (numBanks), HostWorkLane (numBanks) } }
{
}

std::uint64_t DeferredHostWork::addParameter (int index, int value, double timeMs) noexcept
{
    std::uint64_t place = 0;

    if (juce::isPositiveAndBelow (index, numParameters))
        inOwnLane ([&] (HostWorkLane& lane, Given given)
                   { lane.addParameter (index, value, timeMs, place = given.place, given.runSide); });

    return place;
}

bool DeferredHostWork::addEvent (const juce::uint8* data, int size, bool forward, double timeMs) noexcept
{
    if (data == nullptr || size <= 0)
        return true;

    bool kept = false;
    inOwnLane ([&] (HostWorkLane& lane, Given given)
    {
        kept = lane.addEvent (data, size, forward, timeMs, given.place, given.runSide);

        if (kept && forward)
            heldNoteOffs.forwardedInLane (indexOf (lane), data, size, given.place);
    });

    // A note-off that a full room would send at once never leaves ahead of its waiting note-on.
    return kept || (forward && heldNoteOffs.hold (data, size, doneOfLanes()));
}

std::uint64_t DeferredHostWork::addHostProgram (int index) noexcept
{
    std::uint64_t place = 0;
    inOwnLane ([&] (HostWorkLane& lane, Given given) { lane.addHostProgram (index, place = given.place, given.runSide); });
    return place;
}

template <typename Add>
void DeferredHostWork::inOwnLane (Add&& add) noexcept
{
    // The place is taken once the lane is owned, so that each lane holds its places in order.
    for (auto& lane : lanes)
    {
        if (lane.tryOwn())
        {
            add (lane, givePlace());
            lane.release();
            return;
        }
    }
}

DeferredHostWork::Given DeferredHostWork::givePlace() noexcept
{
    const auto given = placesGiven.fetch_add (placeStep);
    return { given / placeStep + 1, (int) (given & runSideBit) };
}

bool DeferredHostWork::cableWorkWaits() const noexcept
{
    return std::any_of (lanes.begin(), lanes.end(),
                        [] (const HostWorkLane& lane) { return lane.lastCablePlace() > lane.done(); });
}

bool DeferredHostWork::selectionWaits() const noexcept
{
    return std::any_of (lanes.begin(), lanes.end(),
                        [] (const HostWorkLane& lane) { return lane.lastSelectionPlace() > lane.done(); });
}

std::uint64_t DeferredHostWork::lastSelectionPlace() const noexcept
{
    return std::max (lanes[0].lastSelectionPlace(), lanes[1].lastSelectionPlace());
}

int DeferredHostWork::waitingHostProgram() const noexcept
{
    // Packed place first, so the larger is the later.
    std::uint64_t latest = 0;

    for (const auto& lane : lanes)
    {
        const auto change = lane.lastHostProgramChange();

        if ((change >> 8) > lane.done())
            latest = std::max (latest, change);
    }

    return latest != 0 ? (int) (latest & 0xff) : -1;
}

void DeferredHostWork::beginTake() noexcept
{
    // A writer inside a lane may have its place and not have added yet. Where none is inside once
    // the places are read, and none is given before the runs are switched, everything up to the
    // last place given is there: the runs are taken whole with it, and writers fill the others.
    auto given = placesGiven.load();

    if (! lanes[0].isOwned() && ! lanes[1].isOwned() && placesGiven.compare_exchange_strong (given, given ^ runSideBit))
    {
        for (auto& lane : lanes)
            lane.beginTake (given / placeStep, (int) (given & runSideBit));

        return;
    }

    beginTakeOfRings ((int) (given & runSideBit));
}

void DeferredHostWork::beginTakeOfRings (int runSide) noexcept
{
    // One thread's calls may sit in both lanes: taken up to a pair of published places that held at
    // one moment (the second lane's, unchanged around the first's), or both only up to the lower.
    const auto second = lanes[1].publishedPlace();
    const auto first = lanes[0].publishedPlace();
    const auto secondAgain = lanes[1].publishedPlace();
    auto upTo = second == secondAgain ? HostWorkLane::noPlace : std::min (first, secondAgain);

    // Nor, in either lane, past the first place of a run a writer may still add to: one thread's
    // later calls may sit in the other lane.
    for (const auto& lane : lanes)
        if (const auto runFirst = lane.firstPlaceInRun (runSide); runFirst != 0)
            upTo = std::min (upTo, runFirst - 1);

    lanes[0].beginTake (std::min (first, upTo), HostWorkLane::noRun);
    lanes[1].beginTake (std::min (secondAgain, upTo), HostWorkLane::noRun);
}

std::uint64_t DeferredHostWork::endTake() noexcept
{
    // The lower lane's: a call a writer is still inside of has a place above what its own lane
    // published, which may lie below what the other lane published.
    for (auto& lane : lanes)
        lane.endTake();

    return std::min (lanes[0].done(), lanes[1].done());
}
