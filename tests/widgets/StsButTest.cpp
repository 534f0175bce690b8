/*
 * Unit tests for the StsButton widget StsBut: how each type reacts to a press, a release and
 * hovering, which picture strips it cuts, how its inner text button passes clicks on to listeners
 * and change messages, and that painted types stay inside their bounds. makeButton builds every
 * button with command id 99 and an area 18 pixels high. ChangeLog from the test support collects
 * the change messages that each action sends.
 */
#include "widgets/StsBut.h"
#include "tests/support/WidgetTesting.h"

#include <gtest/gtest.h>

using namespace widgettest;

namespace
{
// Records each callback as name:commandId in a shared log, so the order in which several listeners
// are called can be read back.
struct OrderListener final : stsbutChangeListener
{
    OrderListener (juce::StringArray& l, juce::String n) : log (l), name (std::move (n)) {}
    void stsbutChanged (StsBut* b) override { log.add (name + ":" + juce::String (b->commandId)); }
    juce::StringArray& log;
    juce::String name;
};

// Every button gets the caption BANK and command id 99, which the listener and change-log checks
// expect back.
std::unique_ptr<StsBut> makeButton (int type)
{
    auto b = std::make_unique<StsBut> ("BANK", 99, type);
    b->setup (10, 20, 107, 18, true);
    return b;
}
} // namespace

TEST (StsBut, PressesAndReleasesByType)
{
    // For each type: the number of change messages after the press and after the release, and
    // visualState after each. Text types send nothing from a mouse press on the outer button
    // itself.
    struct Case { int type; int sentOnPress; int sentOnRelease; int stateAfterPress; int stateAfterRelease; };
    const Case cases[] = {
        { StsButType::plain, 1, 0, 0, 0 },
        { StsButType::imageButton, 1, 0, 2, 1 },
        { StsButType::smallImageButton, 1, 0, 2, 1 },
        { StsButType::textButtonLine, 0, 0, 0, 0 },
        { StsButType::textButton, 0, 0, 0, 0 },
        { StsButType::dialogButton, 1, 0, 0, 0 },   // its own strip below the child
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        auto b = makeButton (c.type);
        ChangeLog log (*b, [&] { return juce::String (b->commandId); });
        down (*b, 5, 17);
        EXPECT_EQ (log.take().size(), c.sentOnPress);
        EXPECT_EQ (b->visualState, c.stateAfterPress);
        up (*b, 5, 17);
        EXPECT_EQ (log.take().size(), c.sentOnRelease);
        EXPECT_EQ (b->visualState, c.stateAfterRelease);
        // Whatever the type, the release leaves the button unpressed.
        EXPECT_FALSE (b->pressed);
    }
}

TEST (StsBut, PictureButtonsFollowTheMouseAndSwapTheirEndPicture)
{
    auto small = makeButton (StsButType::smallImageButton);
    // Hovering sets visualState 1 and leaving sets it back to 0, with no press involved.
    small->mouseEnter (at (*small, 1, 1));
    EXPECT_EQ (small->visualState, 1);
    small->mouseExit (at (*small, 1, 1));
    EXPECT_EQ (small->visualState, 0);

    // Widths of the body and end pictures for visual states 0 to 2. The end picture is narrower in
    // state 0 (23) than in states 1 and 2 (33), and every end picture is 14 rows high.
    const int expected[][2] = { { 47, 23 }, { 47, 33 }, { 47, 33 } };
    for (int s = 0; s < 3; ++s)
    {
        EXPECT_EQ (small->bodyImages[s].getWidth(), expected[s][0]);
        EXPECT_EQ (small->endImages[s].getWidth(), expected[s][1]);
        EXPECT_EQ (small->endImages[s].getHeight(), 14);
    }
    auto big = makeButton (StsButType::imageButton);
    EXPECT_EQ (big->bodyImages[2].getBounds(), juce::Rectangle<int> (0, 0, 60, 18));
    EXPECT_EQ (big->endImages[1].getBounds(), juce::Rectangle<int> (0, 0, 47, 18));
}

TEST (StsBut, TextButtonClickCallsListenersLastFirstThenSendsOnce)
{
    auto b = makeButton (StsButType::textButton);
    ASSERT_NE (b->textButton, nullptr);
    // The inner text button is 6 pixels taller than the 18-pixel button and starts 3 pixels above
    // it, and it carries no text of its own.
    EXPECT_EQ (b->textButton->getBounds(), juce::Rectangle<int> (0, -3, 107, 24));
    EXPECT_TRUE (b->textButton->getButtonText().isEmpty());

    juce::StringArray order;
    OrderListener first (order, "first"), second (order, "second");
    b->addStsbutListener (&first);
    b->addStsbutListener (&second);
    // Adding the first listener again is ignored, so only two remain.
    b->addStsbutListener (&first);
    EXPECT_EQ (b->stsbutListeners.size(), 2);

    ChangeLog log (*b, [&] { return juce::String (b->commandId); });
    b->buttonClicked (b->textButton.get());
    // Listeners run from the last added to the first, and the single change message follows them.
    EXPECT_EQ (order, juce::StringArray ({ "second:99", "first:99" }));
    EXPECT_EQ (log.take(), juce::StringArray ({ "99" }));

    juce::TextButton stranger;
    // A click from a button that is not this one's own text button is ignored.
    b->buttonClicked (&stranger);
    EXPECT_TRUE (log.take().isEmpty());

    auto dialog = makeButton (StsButType::dialogButton);
    // A dialog button's text button starts 5 pixels above and is 21 high, and its text uses a
    // 13-pixel font.
    EXPECT_EQ (dialog->textButton->getBounds(), juce::Rectangle<int> (0, -5, 107, 21));
    EXPECT_EQ (dialog->fontHeight, 13.0f);
}

TEST (StsBut, PaintedTypesPaintInsideTheirBounds)
{
    for (int type : { StsButType::plain, StsButType::imageButton, StsButType::smallImageButton })
    {
        SCOPED_TRACE (type);
        auto b = makeButton (type);
        // Checked both at rest and pressed in visual state 2, since each state paints a different
        // picture.
        EXPECT_TRUE (paintsOnlyInside (*b));
        b->pressed = true;
        b->visualState = 2;
        EXPECT_TRUE (paintsOnlyInside (*b));
    }
}
