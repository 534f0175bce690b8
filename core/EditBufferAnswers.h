#pragma once

#include "core/Platform.h"

#include <cstdint>

// Which edit-buffer dumps answer the window's edit-buffer requests, and which of those answers are
// stale: the synthesizer answers with the edit buffer it held when the request reached it, so a
// selection that reaches it after the request makes the answer older than what it then holds.
// Every call with the controller state's lock held, on whichever thread holds it.
class EditBufferAnswers
{
public:
    // The clock tells how long an answer may still be on its way.
    explicit EditBufferAnswers (const Platform& clock);

    // A request went out; heldBackMs is how much later it may leave behind the host's messages.
    // Asking again after a selection wants the answers from then on.
    void noteRequest (std::uint32_t heldBackMs);

    // Something that replaces the synthesizer's edit buffer went out: the answers still awaited
    // are stale.
    void overtake();

    // An edit-buffer dump came: false for the stale answer, and every copy of it, while it may
    // still be on its way; true for a fresh answer and for a dump the synthesizer sends on its own.
    bool takeDump();

    // How long after its request leaves an answer is still waited for: well above the 72 ms a dump
    // takes on the cable, and short enough that a dump the synthesizer sends later is taken.
    static constexpr std::uint32_t answerWaitMs = 1000;

private:
    bool lapsed() const;

    const Platform& clock;
    std::uint32_t answersDueBy = 0;
    int unanswered = 0;
    bool stale = false;
};
