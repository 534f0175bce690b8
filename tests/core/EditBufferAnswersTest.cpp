#include "core/EditBufferAnswers.h"
#include "tests/support/FakePlatform.h"

#include <gtest/gtest.h>

#include <deque>

namespace
{
using Record = juce::Array<juce::uint8>;

// A synthesizer that answers its edit-buffer requests in order with the edit buffer each found,
// and a plug-in that loads what its answers let through: after every step they hold alike.
struct Link
{
    static Record zeros()
    {
        Record record;
        record.insertMultiple (0, 0, EditBufferAnswers::numParameters);
        return record;
    }

    void request()
    {
        answers.noteRequest (0);
        inFlight.push_back (synth);
    }

    void edit (int index, juce::uint8 value)
    {
        plugin.set (index, value);
        synth.set (index, value);
        answers.noteParameterSent (index, value);
    }

    void select (juce::uint8 program)
    {
        plugin.fill (program);
        synth.fill (program);
        answers.overtake();
    }

    void answer()
    {
        auto dump = inFlight.front();
        inFlight.pop_front();

        if (answers.takeDump (dump))
            plugin = dump;
    }

    FakePlatform platform;
    EditBufferAnswers answers { platform };
    Record plugin = zeros();
    Record synth = zeros();
    std::deque<Record> inFlight;
};
} // namespace

// Requests, parameter changes, selections and answers in a seeded random order, several requests
// in flight at once (more than are told apart among them): the plug-in always holds what the
// synthesizer holds.
TEST (EditBufferAnswers, ThePlugInHoldsWhatTheSynthesizerHoldsWhateverComesBetween)
{
    for (int seed = 1; seed <= 300; ++seed)
    {
        SCOPED_TRACE ("seed " + std::to_string (seed));
        juce::Random random (seed);
        Link link;
        juce::String steps;

        for (int step = 0; step < 60; ++step)
        {
            const auto pick = random.nextInt (10);

            if (pick < 3)
            {
                link.request();
                steps << "R";
            }
            else if (pick < 6)
            {
                link.edit (random.nextInt (EditBufferAnswers::numParameters), (juce::uint8) (1 + random.nextInt (200)));
                steps << "e";
            }
            else if (pick < 7)
            {
                link.select ((juce::uint8) (201 + random.nextInt (50)));
                steps << "s";
            }
            else if (! link.inFlight.empty())
            {
                link.answer();
                steps << "a";
            }

            ASSERT_TRUE (link.plugin == link.synth) << "after " << steps;
        }
    }
}
