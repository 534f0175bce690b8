#pragma once

#include <juce_core/juce_core.h>

#include <array>

// What the host hands the audio thread that needs the controller state's lock while another
// thread holds it: parameter values and the short messages that select programs or make events,
// kept in the host's order for a later block. Audio thread only (a host never runs two of its
// calls for one instance at once, and between blocks the message thread may take over); nothing
// here allocates or waits.
class DeferredHostWork
{
public:
    static constexpr int capacity = 4096;
    static constexpr int numParameters = 192;

    bool isEmpty() const noexcept { return count == 0 && ! lateKept; }

    // A host parameter 0 to 191 and its new edit-buffer value.
    void addParameter (int index, int value) noexcept
    {
        if (! juce::isPositiveAndBelow (index, numParameters))
            return;

        if (count < capacity)
            items[(size_t) count++] = { Item::parameter, index, value, 0 };
        else
            keepLate (lateParameters[(size_t) index], value);
    }

    // A channel message: status and two data bytes (0 where the message has fewer).
    void addMessage (int status, int first, int second) noexcept
    {
        if (count < capacity)
            items[(size_t) count++] = { Item::message, status, first, second };
        else if ((status & 0xF0) == 0xC0)
            keepLate (lateProgram, first);
        else if ((status & 0xF0) == 0xB0 && first == 32)
            keepLate (lateBank, second);
    }

    // Calls parameter (index, value) and message (status, first, second) for everything kept,
    // oldest first, then for what a full room kept as latest: the bank select, the program
    // change and each parameter's value. Empty afterwards.
    template <typename Parameter, typename Message>
    void take (Parameter&& parameter, Message&& message)
    {
        for (int i = 0; i < count; ++i)
        {
            const auto& item = items[(size_t) i];

            if (item.kind == Item::parameter)
                parameter (item.first, item.second);
            else
                message (item.first, item.second, item.third);
        }

        count = 0;

        if (! std::exchange (lateKept, false))
            return;

        if (const auto bank = std::exchange (lateBank, none); bank != none)
            message (0xB0, 32, bank);

        if (const auto program = std::exchange (lateProgram, none); program != none)
            message (0xC0, program, 0);

        for (int index = 0; index < numParameters; ++index)
            if (const auto value = std::exchange (lateParameters[(size_t) index], none); value != none)
                parameter (index, value);
    }

private:
    struct Item
    {
        enum Kind { parameter, message };

        Kind kind;
        int first, second, third;
    };

    static constexpr int none = -1;

    // A room that is full keeps only what decides the final state: an event for the on-screen
    // keys and wheels is lost, never a selection or a value.
    void keepLate (int& slot, int value) noexcept
    {
        slot = value;
        lateKept = true;
    }

    std::array<Item, capacity> items {};
    int count = 0;

    bool lateKept = false;
    int lateBank = none, lateProgram = none;
    std::array<int, numParameters> lateParameters = makeNone();

    static std::array<int, numParameters> makeNone() noexcept
    {
        std::array<int, numParameters> slots {};
        slots.fill (none);
        return slots;
    }
};
