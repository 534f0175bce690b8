#include "core/TransferBook.h"
#include "tests/support/FakePlatform.h"

#include <gtest/gtest.h>

#include <vector>

// A receive asks for C:0 and is stopped; what follows decides how many of the slot's answers to the
// next request of it are dropped as holding what C:0 held before a dump of it: as many as were still
// on their way, asked before the dump, within their wait.
TEST (TransferBook, AnswersFromBeforeADumpAreDroppedOnlyWhileOnTheirWay)
{
    enum class Op { ask, stop, stopAtTheLongestLatency, came, dump, dumpOfAnotherSlot, portClosed, waitMs };
    struct Step { Op op; juce::uint32 ms = 0; };
    struct Case { const char* name; std::vector<Step> steps; int dropped; };

    const auto ask = Step { Op::ask }, stop = Step { Op::stop }, came = Step { Op::came }, dump = Step { Op::dump };
    const auto wait = [] (juce::uint32 ms) { return Step { Op::waitMs, ms }; };
    const auto waitMs = TransferBook::lateAnswerWaitMs;

    const Case cases[] = {
        { "on its way", { ask, stop, dump }, 1 },
        { "in before the dump", { ask, stop, came, dump }, 0 },
        { "in after the dump", { ask, stop, dump, came }, 0 },
        { "taken before the stop", { ask, came, stop, dump }, 0 },
        { "asked twice, one in", { ask, stop, ask, stop, came, dump }, 1 },
        { "asked twice, both on their way", { ask, stop, ask, stop, dump }, 2 },
        { "asked again after the dump", { ask, stop, dump, ask, stop }, 1 },
        { "another slot sent", { ask, stop, { Op::dumpOfAnotherSlot } }, 0 },
        { "a port closed before the dump", { ask, stop, { Op::portClosed }, dump }, 0 },
        { "a port closed after the dump", { ask, stop, dump, { Op::portClosed } }, 0 },
        { "the dump after the wait", { ask, stop, wait (waitMs), dump }, 0 },
        { "asked again at the wait's end", { ask, stop, dump, wait (waitMs - 1) }, 1 },
        { "asked again after the wait", { ask, stop, dump, wait (waitMs) }, 0 },
        { "within the latency delay", { ask, { Op::stopAtTheLongestLatency }, dump, wait (1000 + waitMs - 1) }, 1 },
        { "after the latency delay", { ask, { Op::stopAtTheLongestLatency }, dump, wait (1000 + waitMs) }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FakePlatform platform;
        TransferBook book { platform };
        const auto slot = TransferBook::Reply::programDump;

        for (const auto& step : c.steps)
        {
            switch (step.op)
            {
                case Op::ask:                     book.noteRequest (0x05, 2, 0); break;
                case Op::stop:                    book.stop(); break;
                case Op::stopAtTheLongestLatency: book.stop (1000); break;
                case Op::came:                    book.replyCame (slot, 2, 0); break;
                case Op::dump:                    book.slotDumpSent (2, 0); break;
                case Op::dumpOfAnotherSlot:       book.slotDumpSent (2, 1); break;
                case Op::portClosed:              book.portClosed(); break;
                case Op::waitMs:                  platform.now += step.ms; break;
            }
        }

        // The next receive asks again: the answers from before the dump come first and are
        // dropped, then its own is taken.
        book.noteRequest (0x05, 2, 0);
        int dropped = 0;

        for (; dropped <= c.dropped && book.isFromBeforeTheSlotWasSent (slot, 2, 0); ++dropped)
            book.replyCame (slot, 2, 0);

        EXPECT_EQ (dropped, c.dropped);
        EXPECT_TRUE (book.answers (slot, 2, 0));
    }
}
