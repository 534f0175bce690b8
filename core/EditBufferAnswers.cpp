#include "core/EditBufferAnswers.h"

EditBufferAnswers::EditBufferAnswers (const Platform& c) : clock (c)
{
}

bool EditBufferAnswers::lapsed() const
{
    // Signed, so that the clock passing 2^32 changes nothing.
    return (std::int32_t) (clock.millisecondCounter() - answersDueBy) >= 0;
}

void EditBufferAnswers::forgetIfLapsed()
{
    if (lapsed())
        numAwaited = 0;
}

void EditBufferAnswers::dropFront()
{
    for (int i = 1; i < numAwaited; ++i)
        awaited[(size_t) i - 1] = awaited[(size_t) i];

    --numAwaited;
}

void EditBufferAnswers::noteRequest (std::uint32_t heldBackMs)
{
    forgetIfLapsed();

    // The answer already in makes way: the next dump answers this request.
    if (numAwaited == 1 && awaited[0].unanswered == 0)
        numAwaited = 0;

    auto& last = awaited[(size_t) juce::jmax (0, numAwaited - 1)];
    const auto sameAnswer = numAwaited > 0 && ! last.stale && last.changesBefore == changesSent;

    if (sameAnswer || numAwaited == maxAwaited)
        ++last.unanswered;
    else
        awaited[(size_t) numAwaited++] = { changesSent, 1, false };

    answersDueBy = clock.millisecondCounter() + heldBackMs + answerWaitMs;
}

void EditBufferAnswers::noteParameterSent (int index, int value) noexcept
{
    if (! juce::isPositiveAndBelow (index, numParameters))
        return;

    sentAsChange[(size_t) index] = ++changesSent;
    sentValue[(size_t) index] = (juce::uint8) value;
}

void EditBufferAnswers::overtake()
{
    forgetIfLapsed();

    if (numAwaited == 0)
        return;

    // An answer already in was the edit buffer of its time: a dump after the selection is not its copy.
    if (awaited[0].unanswered == 0)
    {
        if (! awaited[0].stale)
            numAwaited = 0;

        return;
    }

    int unanswered = 0;

    for (int i = 0; i < numAwaited; ++i)
        unanswered += awaited[(size_t) i].unanswered;

    awaited[0] = { 0, unanswered, true };
    numAwaited = 1;
}

bool EditBufferAnswers::takeDump (juce::Array<juce::uint8>& dump)
{
    forgetIfLapsed();

    if (numAwaited == 0)
        return true;

    // The last answer stays awaited, so that a copy of it (a doubling cable sends two) is judged alike.
    auto& first = awaited[0];
    const auto answer = first;

    if (first.unanswered > 0 && --first.unanswered == 0 && numAwaited > 1)
        dropFront();

    if (answer.stale)
        return false;

    overlayChangesAfter (answer.changesBefore, dump);
    return true;
}

void EditBufferAnswers::overlayChangesAfter (std::uint64_t changesBefore, juce::Array<juce::uint8>& dump) const
{
    const auto end = juce::jmin (dump.size(), numParameters);

    for (int i = 0; i < end; ++i)
        if (sentAsChange[(size_t) i] > changesBefore)
            dump.set (i, sentValue[(size_t) i]);
}
