/*
 * Checks the envelope graph Envel: where its five corners sit for given attack, decay, sustain and
 * release values, which handle a point picks, how a drag turns pixels into value steps, and how
 * changes are reported. SetUp places each fresh graph at 218 by 65. The ChangeLog builds each line
 * from the graph's fields when a change is delivered, not when it was raised. So a value the owner
 * writes in between shows in the line, while the moves part keeps what the drag set.
 */
#include "widgets/Envel.h"
#include "widgets/StsCont.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WidgetTesting.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace widgettest;

namespace
{
struct EnvelTest : ::testing::Test
{
    // All four values start at 30, as the first logged line of a press shows.
    Envel graph;
    // A change as the listener finds it: the reason, the graph's values as they stand, and what
    // the change moved (a dash for a value it left alone) when it moved something.
    ChangeLog log { graph, [this] {
        auto line = juce::String (graph.changeReason) + " " + juce::String ((int) graph.attack) + " "
                  + juce::String ((int) graph.decay) + " " + juce::String ((int) graph.sustain) + " "
                  + juce::String ((int) graph.release);
        // A change that moved nothing, such as a press, a release or a menu request, logs only the
        // reason and the four values.
        if (std::none_of (graph.movedValues.begin(), graph.movedValues.end(), [] (const auto& v) { return v.has_value(); }))
            return line;
        line << " moves";
        for (const auto& v : graph.movedValues)
            line << " " << (v ? juce::String ((int) *v) : juce::String ("-"));
        return line;
    }, [this] { graph.dispatchPendingChanges(); } };

    // The corner coordinates asserted below hold for this 218 by 65 size at scale 1.
    void SetUp() override { graph.setBounds (18, 85, 218, 65); }

    // Attack handle at scale 1 with the default values: corner 1.
    juce::Point<int> attackHandle() const { return { (int) graph.pointX[1], (int) graph.pointY[1] }; }
};
} // namespace

TEST_F (EnvelTest, CornersFollowTheValues)
{
    // Each unit of attack, decay or release widens its segment by about 0.504 pixels, so 30 gives
    // 15.13. The sustain segment keeps 28.26 pixels whatever the values.
    const float expectedX[] = { 12.0f, 27.14f, 42.27f, 70.53f, 85.66f };
    // The floor is at 59 and the peak at 9. Corners 2 and 3 sit at 59 - 0.44 * sustain, so a
    // sustain of 30 gives 45.8.
    const float expectedY[] = { 59.0f, 9.0f, 45.8f, 45.8f, 59.0f };
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_NEAR (graph.pointX[i], expectedX[i], 0.01f) << i;
        EXPECT_NEAR (graph.pointY[i], expectedY[i], 0.01f) << i;
    }
    graph.attack = graph.decay = graph.release = 110.0f;
    graph.sustain = 100.0f;
    graph.rebuildPath();
    // Three segments of 110 units at about 55.5 pixels each, plus the 28.26 sustain segment,
    // starting from 12: about 206.75.
    EXPECT_NEAR (graph.pointX[4], 206.75f, 0.01f);
    // 59 - 0.44 * 100 = 15.
    EXPECT_NEAR (graph.pointY[2], 15.0f, 0.01f);
}

TEST_F (EnvelTest, HandlesAreFoundAroundCornersAndAlongTheSustainSegment)
{
    struct Case { int x, y; int handle; };
    // Handle 0 is the attack corner, 1 the sustain segment from corner 2 to corner 3, and 2 the
    // release end at corner 4. Each reaches about six pixels past its corner or segment: (33,15)
    // still hits the attack at (27,9), while (35,9) misses.
    const Case cases[] = {
        { 27, 9, 0 }, { 33, 15, 0 }, { 35, 9, -1 }, { 85, 59, 2 }, { 79, 53, 2 },
        { 42, 45, 1 }, { 56, 45, 1 }, { 77, 46, 1 }, { 36, 45, 1 }, { 35, 45, -1 }, { 56, 53, -1 }, { 150, 30, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (graph.handleAt (c.x, c.y), c.handle) << c.x << "," << c.y;
    // At scale 2 the attack corner doubles to (54,18), so once the path is rebuilt handleAt works
    // in scaled coordinates.
    graph.scale = 2.0f;
    graph.rebuildPath();
    EXPECT_EQ (graph.handleAt (54, 18), 0);
}

TEST_F (EnvelTest, DraggingMovesOneStepPerPixelAndAHalf)
{
    const auto h = attackHandle();
    down (graph, h.x, h.y);
    // The press alone logs reason 67 with no moved values.
    EXPECT_EQ (log.take(), juce::StringArray ("67 30 30 30 30"));
    struct Case { int dx; int attack; };
    // Attack rises by dx / 1.5, rounded to nearest. For example dx 4 gives 2.67, which rounds to
    // 3, so 33. At 300 pixels the attack would pass 110 and is held there.
    const Case cases[] = { { 1, 31 }, { 2, 31 }, { 3, 32 }, { 4, 33 }, { 5, 33 }, { 15, 40 }, { 300, 110 } };
    for (const auto& c : cases)
    {
        drag (graph, h.x + c.dx, h.y);
        EXPECT_EQ (graph.attack, (float) c.attack) << c.dx;
    }
    log.take();
    drag (graph, h.x + 301, h.y);   // at 110 the attack grows no further
    EXPECT_TRUE (log.take().isEmpty());

    // Three pixels right of corner 2 lies on the sustain segment.
    const int sx = (int) graph.pointX[2] + 3, sy = (int) graph.pointY[2];
    down (graph, sx, sy);
    drag (graph, sx, sy - 6);
    // Both entries show sustain 34 because values are read at delivery. Six pixels up is four
    // steps.
    EXPECT_EQ (log.take().joinIntoString (" | "), "67 110 30 34 30 | 1 110 30 34 30 moves - - 34 -");
    // Two hundred pixels down would push sustain below 0, so it is held at 0. One more pixel then
    // changes nothing and logs nothing.
    drag (graph, sx, sy + 200);
    EXPECT_EQ (graph.sustain, 0.0f);
    log.take();
    drag (graph, sx, sy + 201);
    EXPECT_TRUE (log.take().isEmpty());
}

TEST_F (EnvelTest, AChangeCarriesWhatItMovedWhateverTheOwnerWritesBeforeItIsDelivered)
{
    const auto h = attackHandle();
    down (graph, h.x, h.y);
    drag (graph, h.x + 6, h.y - 3);
    graph.attack = 30.0f;   // the owner shows an older value before the change is delivered
    // The values read 30 at delivery, yet the moved attack stays 34, which is 6 / 1.5 steps. The
    // 3-pixel vertical part of the drag moves nothing on the attack handle.
    EXPECT_EQ (log.take().joinIntoString (" | "), "67 30 30 30 30 | 1 30 30 30 30 moves 34 - - -");

    const int sx = (int) graph.pointX[2] + 3, sy = (int) graph.pointY[2];
    down (graph, sx, sy);
    // On the sustain handle, x moves decay and y moves sustain: 3 / 1.5 = 2 steps each.
    drag (graph, sx + 3, sy - 3);
    EXPECT_EQ (log.take().joinIntoString (" | "), "67 30 32 32 30 | 1 30 32 32 30 moves - 32 32 -");
}

TEST_F (EnvelTest, ReleaseEndsTheGestureLaterAndCtrlClickAsksForAMenu)
{
    down (graph, 150, 30);   // beside the handles: nothing now
    EXPECT_TRUE (log.take().isEmpty());
    up (graph, 150, 30);
    // The release reason 66 only arrives once the message loop runs, not during up itself.
    log.waitForMessage();
    EXPECT_EQ (log.take(), juce::StringArray ("66 30 30 30 30"));

    down (graph, 27, 9, ctrl);
    up (graph, 27, 9, ctrl);
    // A ctrl-click logs reason 100 at once, and the pump below shows that its release adds no
    // later 66.
    EXPECT_EQ (log.take(), juce::StringArray ("100 30 30 30 30"));
    pumpMessages (250);
    EXPECT_TRUE (log.take().isEmpty());
    EXPECT_EQ (StsReason::popupRequest, 100);
}

TEST_F (EnvelTest, CoversItsPlaceInThePanelAtEveryScale)
{
    for (float s : { smallestScale, 1.0f, largestScale })
    {
        SCOPED_TRACE (s);
        // The size the section panels give the graph: an opaque graph must paint every pixel.
        graph.scale = s;
        graph.setBounds (0, 0, (int) (218.0f * s), (int) (65.0f * s));

        const auto shot = graph.createComponentSnapshot (graph.getLocalBounds());
        int uncovered = 0;
        for (int y = 0; y < shot.getHeight(); ++y)
            for (int x = 0; x < shot.getWidth(); ++x)
                uncovered += shot.getPixelAt (x, y).getAlpha() != 255 ? 1 : 0;
        EXPECT_EQ (uncovered, 0);
    }
    // The decoded pictures keep their own sizes whatever the scale.
    EXPECT_EQ (graph.backgroundImage.getBounds(), juce::Rectangle<int> (0, 0, 218, 73));
    EXPECT_EQ (graph.overlayImage.getBounds(), juce::Rectangle<int> (0, 0, 210, 66));
}
