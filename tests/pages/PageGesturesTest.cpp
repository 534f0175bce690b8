/*
 * Checks that every kind of control on the editor page sends the host only balanced gesture begin
 * and end pairs, and sends nothing at all for clicks that miss a control's active zone. Each row
 * of a table pairs a name with a script of mouse presses, drags, releases and wheel moves. The
 * rows all run one after another on a single page. Before its check, each row clears the host log
 * and lets late ends arrive.
 */
#include "pages/EditorPanel.h"
#include "tests/support/PageTesting.h"
#include "tests/support/WidgetTesting.h"

#include <gtest/gtest.h>

using namespace widgettest;

namespace
{
// Derives from PageFixture, which supplies the state and host that this fixture uses. Base classes
// are built before members, so state exists when page is constructed.
struct PageGesturesTest : ::testing::Test, PageFixture
{
    PageGesturesTest()
    {
        showEditBuffer (page.controlSet);
        // The value menu stub picks item 1 at once, so the value-box cases finish without a real
        // popup.
        page.controlSet.openValueMenu = [] (StsCont&, std::function<void (int)> onChosen) { onChosen (1); };
    }

    StsCont& control (int paramId) { return *page.paramControls[paramId]; }

    // A press and a release at the same point, followed by deliver() before the row's script goes
    // on.
    void click (juce::Component& c, int x, int y)
    {
        down (c, x, y);
        up (c, x, y);
        deliver();
    }

    EditorPanel page { &state };
};

struct Case
{
    const char* what;
    bool hostHearsIt;
    std::function<void (PageGesturesTest&)> play;
};
} // namespace

// Every kind of control, including the paths on which a control sends an end it never began.
TEST_F (PageGesturesTest, HostGesturesStayBalancedForEveryKindOfControl)
{
    // hostHearsIt says whether the host log must end up non-empty. The two false rows are a press
    // beside a switch's zone and a click beside the envelope handles. Both must reach the host
    // with nothing.
    const Case cases[] = {
        { "knob drag", true, [] (PageGesturesTest& t) { auto& k = t.control (24); down (k, 20, 20); drag (k, 20, 10); up (k, 20, 10); } },
        { "knob pressed again within the end delay", true, [] (PageGesturesTest& t)
          { auto& k = t.control (24); t.click (k, 20, 20); down (k, 20, 20); drag (k, 25, 20); up (k, 25, 20); } },
        { "switch in its zone", true, [] (PageGesturesTest& t) { t.click (t.control (88), 5, 5); } },
        { "switch beside its zone", false, [] (PageGesturesTest& t) { t.click (t.control (88), 100, 5); } },
        { "centred switch in and beside its zone", true, [] (PageGesturesTest& t)
          { t.click (t.control (80), 38, 5); t.click (t.control (80), 2, 5); } },
        { "value box menu", true, [] (PageGesturesTest& t) { t.click (t.control (43), 20, 5); } },
        { "narrow value box menu and its late end", true, [] (PageGesturesTest& t) { t.click (t.control (69), 10, 5); } },
        { "wave face drag", true, [] (PageGesturesTest& t) { auto& f = t.control (10); down (f, 20, 5); drag (f, 30, 5); up (f, 30, 5); } },
        { "small face drag", true, [] (PageGesturesTest& t) { auto& f = t.control (55); down (f, 20, 5); drag (f, 30, 5); up (f, 30, 5); } },
        { "wheel on each kind", true, [] (PageGesturesTest& t)
          { for (int p : { 24, 88, 80, 43, 69, 10, 55 }) wheel (t.control (p), 1.0f); } },
        { "envelope handle drag", true, [] (PageGesturesTest& t)
          { auto& g = *t.page.controlSet.envelopes[1]; const int x = (int) g.pointX[1], y = (int) g.pointY[1];
            down (g, x, y); drag (g, x + 9, y); up (g, x + 9, y); } },
        { "envelope click beside the handles", false, [] (PageGesturesTest& t) { t.click (*t.page.controlSet.envelopes[2], 200, 5); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The page is shared by every row, so the log is emptied to judge each row alone.
        host.log.clear();
        c.play (*this);
        // Runs before the checks so that ends arriving after the release reach the log first. The
        // knob pressed within the end delay and the narrow value box's late end are such cases.
        settle (page.controlSet);
        // On failure the whole log is printed, joined with commas.
        EXPECT_TRUE (gesturesBalanced (host.log)) << host.log.joinIntoString (", ");
        // An empty log passes only for the rows with hostHearsIt false.
        EXPECT_EQ (! host.log.isEmpty(), c.hostHearsIt);
    }
}
