#include "core/TransferBook.h"

#include <limits>

namespace
{
constexpr int requestFor (TransferBook::Reply reply)
{
    switch (reply)
    {
        case TransferBook::Reply::programDump:  return 0x05;
        case TransferBook::Reply::name:         return 0x10;
        case TransferBook::Reply::comboDump:    return 0x21;
    }

    return 0;
}

// Keys are never 0 (every noted command is), so an empty place reads 0.
constexpr std::uint64_t entryOf (int key, std::uint32_t stoppedAt)
{
    return ((std::uint64_t) (std::uint32_t) key << 32) | stoppedAt;
}

constexpr std::uint64_t sentSinceFlag = std::uint64_t (1) << 63;

constexpr int keyIn (std::uint64_t entry)                 { return (int) ((entry & ~sentSinceFlag) >> 32); }
constexpr std::uint32_t stoppedAtIn (std::uint64_t entry) { return (std::uint32_t) entry; }

// How long ago the wait for an entry's answer began; below 0 while its request may still wait out
// the latency delay before it leaves.
constexpr int ageAt (std::uint32_t now, std::uint64_t entry) { return (int) (std::int32_t) (now - stoppedAtIn (entry)); }
}

TransferBook::TransferBook (const Platform& c) : clock (c)
{
}

int TransferBook::keyOf (int command, int bank, int slot)
{
    return ((command & 0xFF) << 16) | ((bank & 0xFF) << 8) | (slot & 0xFF);
}

void TransferBook::noteRequest (int command, int bank, int slot)
{
    if (command != 0x05 && command != 0x10 && command != 0x21)
        return;

    asked = keyOf (command, bank, slot);
}

void TransferBook::clear()
{
    asked = none;

    for (auto& place : setAside)
        place = 0;
}

void TransferBook::stop (std::uint32_t delayMs)
{
    auto key = asked.load();

    if (key == none)
        return;

    // The place this answer already has (another thread stopping at the same time), else an empty
    // place, else the one stopped longest ago: its answer is the least likely to come.
    const auto now = clock.millisecondCounter();
    const auto ageOf = [now, key] (std::uint64_t entry) -> std::uint64_t
    {
        constexpr std::uint64_t anyAge = std::numeric_limits<std::uint32_t>::max();
        return keyIn (entry) == key ? anyAge + 2 : entry == 0 ? anyAge + 1 : (std::uint64_t) juce::jmax (0, ageAt (now, entry));
    };

    auto* chosen = &setAside.front();
    for (auto& place : setAside)
        if (ageOf (place.load()) > ageOf (chosen->load()))
            chosen = &place;

    // Set aside before it is forgotten, so that at every moment the answer is asked or set aside.
    *chosen = entryOf (key, now + delayMs);
    asked.compare_exchange_strong (key, none);
}

bool TransferBook::answers (Reply reply, int bank, int slot) const
{
    return asked.load() == keyOf (requestFor (reply), bank, slot);
}

void TransferBook::slotDumpSent (int bank, int slot)
{
    const auto key = keyOf (requestFor (Reply::programDump), bank, slot);

    for (auto& place : setAside)
        for (auto entry = place.load(); keyIn (entry) == key && (entry & sentSinceFlag) == 0;)
            if (place.compare_exchange_weak (entry, entry | sentSinceFlag))
                break;
}

bool TransferBook::takeAnswerFromBeforeTheSlotWasSent (Reply reply, int bank, int slot)
{
    if (! answers (reply, bank, slot))
        return false;

    const auto key = keyOf (requestFor (reply), bank, slot);
    const auto now = clock.millisecondCounter();

    for (auto& place : setAside)
    {
        auto entry = place.load();

        if (keyIn (entry) == key && (entry & sentSinceFlag) != 0 && ageAt (now, entry) < (int) lateAnswerWaitMs
            && place.compare_exchange_strong (entry, entry & ~sentSinceFlag))
            return true;
    }

    return false;
}

bool TransferBook::takeLateAnswer (Reply reply, int bank, int slot)
{
    const auto key = keyOf (requestFor (reply), bank, slot);
    const auto now = clock.millisecondCounter();

    for (auto& place : setAside)
    {
        auto entry = place.load();

        if (entry == 0 || keyIn (entry) != key)
            continue;

        // Within the wait every copy is the stopped transfer's (a doubling cable sends two); past
        // it the answer is lost, and the message is the synthesizer's own. The answer from before
        // the slot was sent has come: the slot's next answer is taken.
        if (ageAt (now, entry) < (int) lateAnswerWaitMs)
        {
            place.compare_exchange_strong (entry, entry & ~sentSinceFlag);
            return true;
        }

        place.compare_exchange_strong (entry, 0);
    }

    return false;
}
