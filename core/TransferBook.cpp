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

constexpr int keyBits = 0xFFFFFF;
constexpr int mostCounted = 15;   // more stops of one slot within its wait than this count as this many

// Keys are never 0 (every noted command is), so an empty place reads 0.
constexpr std::uint64_t entryOf (int key, std::uint32_t stoppedAt, int due, int stale)
{
    return ((std::uint64_t) stale << 60) | ((std::uint64_t) due << 56) | ((std::uint64_t) (std::uint32_t) key << 32) | stoppedAt;
}

constexpr int keyIn (std::uint64_t entry)                 { return (int) (entry >> 32) & keyBits; }
constexpr std::uint32_t stoppedAtIn (std::uint64_t entry) { return (std::uint32_t) entry; }
constexpr int dueIn (std::uint64_t entry)                 { return (int) (entry >> 56) & 0xF; }
constexpr int staleIn (std::uint64_t entry)               { return (int) (entry >> 60); }

constexpr std::uint64_t withCounts (std::uint64_t entry, int due, int stale)
{
    return entryOf (keyIn (entry), stoppedAtIn (entry), due, stale);
}

// How long ago the wait for an entry's answer began; below 0 while its request may still wait out
// the latency delay before it leaves.
constexpr int ageAt (std::uint32_t now, std::uint64_t entry) { return (int) (std::int32_t) (now - stoppedAtIn (entry)); }

constexpr bool waitedFor (std::uint32_t now, std::uint64_t entry)
{
    return entry != 0 && ageAt (now, entry) < (int) TransferBook::lateAnswerWaitMs;
}

// The place that holds the key, if any: a stop gives a key the place it holds already.
template <typename Places>
auto placeOf (Places& places, int key) -> decltype (&places.front())
{
    for (auto& place : places)
        if (keyIn (place.load()) == key)
            return &place;

    return nullptr;
}

// The entry of the key's place, or 0.
template <typename Places>
std::uint64_t entryFor (const Places& places, int key)
{
    const auto* place = placeOf (places, key);
    return place != nullptr ? place->load() : 0;
}

// Another thread may change the place meanwhile: the change is made again on what it left.
template <typename Change>
void update (std::atomic<std::uint64_t>& place, Change&& change)
{
    for (auto entry = place.load(); ! place.compare_exchange_weak (entry, change (entry));)
    {
    }
}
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

void TransferBook::portClosed()
{
    for (auto& place : setAside)
        update (place, [] (std::uint64_t entry) { return entry == 0 ? entry : withCounts (entry, 0, 0); });
}

void TransferBook::stop (std::uint32_t delayMs)
{
    auto word = asked.load();

    if (word == none)
        return;

    // The place this answer already has (another thread stopping at the same time), else an empty
    // place, else the one stopped longest ago: its answer is the least likely to come.
    const auto key = word & keyBits;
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

    // Set aside before it is forgotten, so that at every moment the answer is asked or set aside;
    // counted among those on their way unless it has come.
    auto counted = (word & answeredFlag) == 0;
    update (*chosen, [&] (std::uint64_t entry)
    {
        const auto joined = keyIn (entry) == key && waitedFor (now, entry);
        const auto due = juce::jmin (mostCounted, (joined ? dueIn (entry) : 0) + (counted ? 1 : 0));
        return entryOf (key, now + delayMs, due, joined ? staleIn (entry) : 0);
    });

    while (! asked.compare_exchange_weak (word, none))
    {
        // Its answer came meanwhile, or another stop forgot it and counted it itself.
        if (counted && (word == none || (word & answeredFlag) != 0))
        {
            counted = false;
            update (*chosen, [key] (std::uint64_t entry)
            {
                const auto due = juce::jmax (0, dueIn (entry) - 1);
                return keyIn (entry) == key ? withCounts (entry, due, juce::jmin (staleIn (entry), due)) : entry;
            });
        }

        if (word == none || (word & keyBits) != key)
            return;
    }
}

bool TransferBook::answers (Reply reply, int bank, int slot) const
{
    const auto word = asked.load();
    return word != none && (word & keyBits) == keyOf (requestFor (reply), bank, slot);
}

bool TransferBook::staleAnswerDue (int key) const
{
    const auto entry = entryFor (setAside, key);
    return keyIn (entry) == key && waitedFor (clock.millisecondCounter(), entry) && staleIn (entry) > 0;
}

void TransferBook::slotDumpSent (int bank, int slot)
{
    const auto key = keyOf (requestFor (Reply::programDump), bank, slot);
    const auto now = clock.millisecondCounter();

    // Only answers still on their way, and only within their wait: one that came is not marked.
    if (auto* place = placeOf (setAside, key))
        update (*place, [key, now] (std::uint64_t entry)
                { return keyIn (entry) == key && waitedFor (now, entry) ? withCounts (entry, dueIn (entry), dueIn (entry)) : entry; });
}

bool TransferBook::isFromBeforeTheSlotWasSent (Reply reply, int bank, int slot) const
{
    return answers (reply, bank, slot) && staleAnswerDue (keyOf (requestFor (reply), bank, slot));
}

bool TransferBook::isLateAnswer (Reply reply, int bank, int slot) const
{
    const auto key = keyOf (requestFor (reply), bank, slot);
    const auto entry = entryFor (setAside, key);

    // Within the wait every copy is the stopped transfer's (a doubling cable sends two); past it
    // the answer is lost, and the message is the synthesizer's own.
    return keyIn (entry) == key && waitedFor (clock.millisecondCounter(), entry);
}

void TransferBook::replyCame (Reply reply, int bank, int slot)
{
    const auto key = keyOf (requestFor (reply), bank, slot);

    for (auto word = asked.load(); word != none && (word & keyBits) == key && (word & answeredFlag) == 0;)
    {
        if (staleAnswerDue (key))
            break;

        if (asked.compare_exchange_weak (word, word | answeredFlag))
            return;
    }

    // A stopped transfer's: the oldest on its way, which holds what the slot held before where
    // any does. Past the wait the answer is lost and its place is freed.
    auto* place = placeOf (setAside, key);

    if (place == nullptr)
        return;

    const auto now = clock.millisecondCounter();
    update (*place, [key, now] (std::uint64_t entry)
    {
        if (keyIn (entry) != key)
            return entry;

        if (! waitedFor (now, entry))
            return std::uint64_t (0);

        return withCounts (entry, juce::jmax (0, dueIn (entry) - 1), juce::jmax (0, staleIn (entry) - 1));
    });
}
