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
        inOwnLane ([&] (HostWorkLane& lane) { lane.addParameter (index, value, timeMs, place = nextPlace()); });

    return place;
}

bool DeferredHostWork::addEvent (const juce::uint8* data, int size, bool forward, double timeMs) noexcept
{
    if (data == nullptr || size <= 0)
        return true;

    bool kept = false;
    inOwnLane ([&] (HostWorkLane& lane)
    {
        const auto place = nextPlace();
        kept = lane.addEvent (data, size, forward, timeMs, place);

        if (kept && forward)
            heldNoteOffs.forwardedInLane (indexOf (lane), data, size, place);
    });

    // A note-off that a full room would send at once never leaves ahead of its waiting note-on.
    return kept || (forward && heldNoteOffs.hold (data, size, doneOfLanes()));
}

std::uint64_t DeferredHostWork::addHostProgram (int index) noexcept
{
    std::uint64_t place = 0;
    inOwnLane ([&] (HostWorkLane& lane) { lane.addHostProgram (index, place = nextPlace()); });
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
            add (lane);
            lane.release();
            return;
        }
    }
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
    // One thread's calls may sit in both lanes: taken up to a pair of published places that held at
    // one moment (the second lane's, unchanged around the first's), or both only up to the lower.
    const auto second = lanes[1].publishedPlace();
    const auto first = lanes[0].publishedPlace();
    const auto secondAgain = lanes[1].publishedPlace();
    const auto atOneMoment = second == secondAgain;
    const auto upTo = atOneMoment ? HostWorkLane::noPlace : std::min (first, secondAgain);

    lanes[0].beginTake (std::min (first, upTo), atOneMoment);
    lanes[1].beginTake (std::min (secondAgain, upTo), atOneMoment);
}

std::uint64_t DeferredHostWork::endTake() noexcept
{
    // Short of the first lane that still keeps something, or everything where none does.
    auto stillWaiting = HostWorkLane::noPlace;
    std::uint64_t lastDone = 0;

    for (auto& lane : lanes)
    {
        if (lane.endTake())
            stillWaiting = std::min (stillWaiting, lane.done());

        lastDone = std::max (lastDone, lane.done());
    }

    return stillWaiting != HostWorkLane::noPlace ? stillWaiting : lastDone;
}
