// Mouse gestures on the sequencer page's tracks, followed all the way: the track's queued step
// events, what the host hears (gestures and values) and the bytes the synthesizer receives.
#include "core/VorlanAudioProcessor.h"
#include "pages/SeqPanel.h"
#include "tests/support/FakePorts.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/RecordingListener.h"
#include "tests/support/SeqTesting.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WidgetTesting.h"

#include <gtest/gtest.h>

using namespace widgettest;

namespace
{
// wheelUp sends a single upward wheel notch at the move's point.
struct Move
{
    enum Kind { press, drag, release, wheelUp } kind;
    int x, y;
};

struct Row
{
    const char* gesture;
    int track;
    SeqDrawMode mode;
    int step, shown;              // a value the step shows before the gesture
    std::vector<Move> moves;
    // stepEvents is checked on a lone track, host against the host's log, and synth against the
    // bytes written to the fake output, in hex.
    const char* stepEvents;
    const char* host;
    const char* synth;
};

constexpr int column (int step) { return step * 32 + 16; }

// Runs the moves in order, then waits until the track's release timer has stopped, so that the end
// events are queued.
void play (SeqClass& track, const std::vector<Move>& moves)
{
    for (const auto& m : moves)
    {
        switch (m.kind)
        {
            case Move::press:   down (track, m.x, m.y); break;
            case Move::drag:    drag (track, m.x, m.y); break;
            case Move::release: up (track, m.x, m.y); break;
            case Move::wheelUp:
            {
                juce::MouseWheelDetails details {};
                details.deltaY = 1.0f;
                track.mouseWheelMove (at (track, m.x, m.y, {}), details);
                break;
            }
        }
    }

    EXPECT_TRUE (pumpUntil ([&track] { return ! track.isTimerRunning(); }, "the track's late release"));
}

// "verb n" lines with n counting up by one become "verb first-last".
juce::String joinRuns (const juce::StringArray& lines)
{
    juce::StringArray out;
    for (int i = 0; i < lines.size();)
    {
        // Each line is split at its last space into a verb and a final word. Only a numeric final
        // word can start a run.
        const auto verb = lines[i].upToLastOccurrenceOf (" ", false, false);
        const auto first = lines[i].fromLastOccurrenceOf (" ", false, false);
        int j = i + 1;
        // For example, begin 0, begin 1, begin 3 becomes begin 0-1, begin 3.
        while (j < lines.size() && first.containsOnly ("0123456789")
               && lines[j] == verb + " " + juce::String (first.getIntValue() + (j - i)))
            ++j;
        out.add (j - i > 1 ? verb + " " + first + "-" + juce::String (first.getIntValue() + (j - i - 1)) : lines[i]);
        i = j;
    }
    // "-" stands for no lines at all. The same convention is used by hex and in the table.
    return out.isEmpty() ? juce::String ("-") : out.joinIntoString (", ");
}

juce::String describe (const juce::Array<SeqTrackEvent>& events)
{
    return joinRuns (describeTrackEvents (events));
}

juce::String hex (const std::vector<FakeMidiBackend::Sent>& sent)
{
    juce::StringArray messages;
    for (const auto& s : sent)
        messages.add (juce::String::toHexString (s.bytes.data(), (int) s.bytes.size()).toUpperCase());
    return messages.isEmpty() ? juce::String ("-") : messages.joinIntoString (", ");
}

struct SeqPageFixture : ::testing::Test
{
    // The members are built in declaration order before this body runs. So state refers to the
    // processor's controller state, and page exists by the time the fake ports are opened.
    SeqPageFixture() { openFakePorts (state, platform, false); }

    FakePlatform platform;
    VorlanAudioProcessor processor { platform };
    MidiCntrState& state = processor.controllerState;
    SeqPanel page { state };
};
} // namespace

TEST_F (SeqPageFixture, GestureTableFromTheMouseToTheSynthesizer)
{
    using M = Move;
    const auto sliders = SeqDrawMode::sliders, pen = SeqDrawMode::pen;
    // The host hears parameter 128 + 16 * track + step, for example 128 + 32 + 5 = 165 for step 5
    // of track 3. The value sent is the step value over the track's top value: 60 / 101 gives
    // 0.5941, and on track 1, 101 / 102 gives 0.9902. In the last row the wheel on step 8 is a
    // complete gesture of its own, nested inside the drag that is still on step 5.
    const Row rows[] = {
        { "click on step 5 of track 3", 2, sliders, 5, 0,
          { { M::press, column (5), 73 }, { M::release, column (5), 73 } },
          "begin 5, end 5", "begin 165, end 165", "-" },
        { "drag from step 5 of track 3 across steps 7 and 9 (Sliders)", 2, sliders, 5, 0,
          { { M::press, column (5), 120 }, { M::drag, column (7), 73 }, { M::drag, column (9), 101 },
            { M::release, column (9), 101 } },
          "begin 5, value 5=60, value 5=37, end 5",
          "begin 165, value 165 0.5941, value 165 0.3663, end 165",
          "F0 01 20 01 08 25 0C 03 F7, F0 01 20 01 08 25 05 02 F7" },
        { "Pen across steps 2 to 4 of track 2", 1, pen, 2, 0,
          { { M::press, column (2), 120 }, { M::drag, column (2), 73 }, { M::drag, column (3), 101 },
            { M::drag, column (4), 101 }, { M::release, column (4), 101 } },
          "begin 2, begin 0-1, begin 3-15, value 2=60, value 3=37, value 4=37, end 0-15",
          "begin 146, begin 144-145, begin 147-159, value 146 0.5941, value 147 0.3663, "
          "value 148 0.3663, end 144-159",
          "F0 01 20 01 08 12 0C 03 F7, F0 01 20 01 08 13 05 02 F7, F0 01 20 01 08 14 05 02 F7" },
        { "press on a column border, then right of the last column", 0, sliders, 1, 0,
          { { M::press, 32, 73 }, { M::drag, 60, 40 }, { M::release, 60, 40 },
            { M::press, 515, 73 }, { M::release, 515, 73 } },
          "-", "-", "-" },
        { "RST/OFF strip on step 6 of track 1 (showing 40)", 0, sliders, 6, 40,
          { { M::press, column (6), 10 }, { M::release, column (6), 10 } },
          "begin 6, value 6=101, end 6", "begin 134, value 134 0.9902, end 134",
          "F0 01 20 01 08 06 05 06 F7" },
        { "wheel up on step 0 of track 4", 3, sliders, 0, 0,
          { { M::wheelUp, column (0), 60 } },
          "begin 0, value 0=1, end 0", "begin 176, value 176 0.0099, end 176",
          "F0 01 20 01 08 30 01 00 F7" },
        { "wheel up on step 8 of track 2 while step 5 is dragged", 1, sliders, 5, 0,
          { { M::press, column (5), 120 }, { M::drag, column (5), 101 }, { M::wheelUp, column (8), 60 },
            { M::drag, column (8), 73 }, { M::release, column (8), 73 } },
          "begin 5, value 5=37, begin 8, value 8=1, end 8, value 5=60, end 5",
          "begin 149, value 149 0.3663, begin 152, value 152 0.0099, end 152, value 149 0.5941, end 149",
          "F0 01 20 01 08 15 05 02 F7, F0 01 20 01 08 18 01 00 F7, F0 01 20 01 08 15 0C 03 F7" },
    };

    juce::StringArray table { "| gesture | step events (index - 128) | host | to the synthesizer |",
                              "|---|---|---|---|" };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.gesture);

        // The step events, from a lone track placed as the page places its tracks.
        SeqClass lone (row.track);
        // The lone track copies the page track's base bounds, so the same pixel moves land on the
        // same steps.
        lone.baseBounds = page.getTrack (row.track).baseBounds;
        lone.applyScale (1.0f);
        lone.drawMode = row.mode;
        lone.setStep (row.step, row.shown);
        play (lone, row.moves);
        const auto stepEvents = describe (lone.takeEvents());

        // The same gesture on the page's track, followed to the host and the synthesizer.
        RecordingHost host (processor);
        auto& track = page.getTrack (row.track);
        track.drawMode = row.mode;
        track.setStep (row.step, row.shown);
        play (track, row.moves);
        ASSERT_TRUE (pumpUntilChainDelivered (2));   // the track's events to the page, the host queue's
        // take() empties the fake output, so the next row reads only its own bytes.
        const auto sent = hex (platform.midi.output ("id1")->take());

        EXPECT_EQ (stepEvents, row.stepEvents);
        EXPECT_EQ (joinRuns (host.log), row.host);
        EXPECT_EQ (sent, row.synth);
        // Each row is also added to a markdown table, which is written to the artifact folder
        // after the loop.
        table.add ("| " + juce::String (row.gesture) + " | " + stepEvents + " | " + joinRuns (host.log)
                   + " | " + sent + " |");
    }

    const juce::File folder (VORLAN_ARTIFACT_DIR);
    folder.createDirectory();
    // The test fails if writing the file fails.
    EXPECT_TRUE (folder.getChildFile ("seq-gestures.md").replaceWithText (table.joinIntoString ("\n") + "\n"));
}

TEST_F (SeqPageFixture, ThumbnailClickAndEditButtonAskForTheSingleTrackView)
{
    RecordingHost host (processor);
    ChangeLog log (page, [this] { return juce::String (page.reason) + " " + juce::String (page.reasonTrack); });

    // An Edit button queues the same click a thumbnail press does.
    page.editButtons[3]->mouseDown (at (*page.editButtons[3], 5, 5));
    page.editButtons[3]->mouseUp (at (*page.editButtons[3], 5, 5));
    log.waitForMessage();
    EXPECT_EQ (log.take(), juce::StringArray ({ "501 3" }));

    page.showSingleTrack (3);
    // With track 3 shown alone, a click on the page's track 1 must ask for track 1. It must send
    // the host and the synthesizer nothing.
    play (page.getTrack (1), { { Move::press, 20, 20 }, { Move::release, 20, 20 } });
    log.waitForMessage();
    ASSERT_TRUE (pumpUntilChainDelivered (2));   // anything else the click set off
    EXPECT_EQ (log.take(), juce::StringArray ({ "501 1" }));
    EXPECT_TRUE (host.log.isEmpty());
    EXPECT_TRUE (platform.midi.output ("id1")->take().empty());
}
