#include "core/EditBufferAnswers.h"

EditBufferAnswers::EditBufferAnswers (const Platform& c) : clock (c)
{
}

bool EditBufferAnswers::lapsed() const
{
    // Signed, so that the clock passing 2^32 changes nothing.
    return (std::int32_t) (clock.millisecondCounter() - answersDueBy) >= 0;
}

void EditBufferAnswers::noteRequest (std::uint32_t heldBackMs)
{
    if (lapsed())
        unanswered = 0;

    ++unanswered;
    stale = false;
    answersDueBy = clock.millisecondCounter() + heldBackMs + answerWaitMs;
}

void EditBufferAnswers::overtake()
{
    if (unanswered > 0 && ! lapsed())
        stale = true;
}

bool EditBufferAnswers::takeDump()
{
    if (lapsed())
    {
        unanswered = 0;
        stale = false;
        return true;
    }

    // A stale answer stays awaited, so that a copy of it (a doubling cable sends two) is dropped too.
    if (stale)
        return false;

    if (unanswered > 0)
        --unanswered;

    return true;
}
