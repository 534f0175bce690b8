#pragma once

#include "core/Platform.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

// Which edit-buffer dumps answer the window's edit-buffer requests, which of those answers are
// stale, and what was sent after each request: the synthesizer answers with the edit buffer it held
// when the request reached it, and answers in the order it was asked. A selection that reaches it
// after a request makes that answer older than what it then holds; a parameter message sent after
// the request changed it since.
// Every call with the controller state's lock held, on whichever thread holds it.
class EditBufferAnswers
{
public:
    // The clock tells how long an answer may still be on its way.
    explicit EditBufferAnswers (const Platform& clock);

    // A request went out; heldBackMs is how much later it may leave behind the host's messages.
    void noteRequest (std::uint32_t heldBackMs);

    // Any thread, the audio thread included (no allocation): a parameter message went out after
    // every request noted so far. Indexes outside the program record are ignored.
    void noteParameterSent (int index, int value) noexcept;

    // Something that replaces the synthesizer's edit buffer went out: the answers still awaited
    // are stale, whatever is asked after it.
    void overtake();

    // An edit-buffer dump came: false for a stale answer, and every copy of the last one, while it
    // may still be on its way. Otherwise true, with the parameter changes sent after its request
    // written over the dump, so that it holds what the synthesizer holds once they reach it; a dump
    // the synthesizer sends on its own is taken as it is.
    bool takeDump (juce::Array<juce::uint8>& dump);

    // How long after its request leaves an answer is still waited for: well above the 72 ms a dump
    // takes on the cable, and short enough that a dump the synthesizer sends later is taken.
    static constexpr std::uint32_t answerWaitMs = 1000;

    // The program parameters a parameter message can set.
    static constexpr int numParameters = 192;

    // Requests made with parameter changes between them that are each told apart; beyond them a
    // request's answer takes the changes sent after the one before, which its synthesizer holds.
    static constexpr int maxAwaited = 8;

private:
    // Requests in a row with no parameter change between them, and so the same answer.
    struct Awaited
    {
        std::uint64_t changesBefore = 0;   // parameter changes sent before them
        int unanswered = 0;                // none: answered, kept so that a copy is judged alike
        bool stale = false;
    };

    bool lapsed() const;
    void forgetIfLapsed();
    void dropFront();
    void overlayChangesAfter (std::uint64_t changesBefore, juce::Array<juce::uint8>& dump) const;

    const Platform& clock;
    std::uint32_t answersDueBy = 0;

    // Oldest first: the stale requests, then the fresh ones.
    std::array<Awaited, maxAwaited> awaited {};
    int numAwaited = 0;

    // Per parameter, the value sent last and the count of changes sent once it went.
    std::uint64_t changesSent = 0;
    std::array<std::uint64_t, numParameters> sentAsChange {};
    std::array<juce::uint8, numParameters> sentValue {};
};
