#include "tests/support/FrameworkDisplay.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/SizeHints.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WindowClick.h"
#include "tests/support/WindowPinger.h"
#include "window/VorlanAudioProcessorEditor.h"

// The framework's Standalone window needs its audio utilities declared first.
#include <juce_audio_utils/juce_audio_utils.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <gtest/gtest.h>

namespace
{
const juce::Point<int> smallestEditor { 730, 377 }, largestEditor { 1928, 996 };

// The Standalone app's window, made as the app makes it, with the plug-in inside.
struct StandaloneWindow : ::testing::Test
{
    StandaloneWindow()
    {
        window.setVisible (true);
        EXPECT_TRUE (pumpUntil ([this] { return window.getPeer() != nullptr && window.isShowing() && editor() != nullptr; },
                                "the window on the desktop with its editor"));
        closeTheAboutBox();
    }

    // The first opening's about box takes every click: a click closes it.
    void closeTheAboutBox()
    {
        auto& main = *editor()->getMainComp();
        if (main.aboutPanel != nullptr)
            windowclick::click (window, windowclick::centreOf (window, *main.aboutPanel));
        ASSERT_TRUE (pumpUntil ([&main] { return main.aboutPanel == nullptr; }, "the about box to close"));
    }

    VorlanAudioProcessorEditor* editor() const
    {
        return dynamic_cast<VorlanAudioProcessorEditor*> (window.getAudioProcessor()->getActiveEditor());
    }

    // What the window adds around the editor: its title bar, border and any notice bar.
    juce::Point<int> frame() const
    {
        return { window.getWidth() - editor()->getWidth(), window.getHeight() - editor()->getHeight() };
    }

    // The hints once they carry the window's present size and its limits, or the last read after a
    // few seconds: the framework writes each new size into them, with no limits.
    std::optional<SizeHints> hintsOfThePresentSize()
    {
        std::optional<SizeHints> hints;
        EXPECT_TRUE (pumpUntil ([&]
                                {
                                    hints = readSizeHints (window.getPeer()->getNativeHandle());
                                    return hints && hints->minimum
                                        && hints->size == window.getBounds().getBottomRight() - window.getPosition();
                                },
                                "the hints to carry the window's present size and its limits"));
        return hints;
    }

    // The hints tell the window manager the editor's limits plus the frame around it.
    void expectTheEditorsLimits()
    {
        ASSERT_NE (editor(), nullptr);
        const auto hints = hintsOfThePresentSize();
        ASSERT_TRUE (hints.has_value()) << "the window gives no size hints";
        SCOPED_TRACE (hints->toString() + ", window " + window.getBounds().toString() + ", frame " + frame().toString());
        EXPECT_EQ (hints->size, juce::Point<int> (window.getWidth(), window.getHeight()));
        EXPECT_EQ (hints->minimum, std::optional (smallestEditor + frame()));
        EXPECT_EQ (hints->maximum, std::optional (largestEditor + frame()));
    }

    // A drag of the editor's resize corner by a distance, with the mouse.
    void dragTheCorner (juce::Point<int> distance)
    {
        auto& e = *editor();
        const auto corner = window.getLocalPoint (&e, juce::Point<int> (e.getWidth() - 6, e.getHeight() - 6));
        ASSERT_TRUE (windowclick::isUnder (window, corner, &e));
        windowclick::drag (window, corner, corner + distance);
    }

    juce::StandaloneFilterWindow window { "Vorlan Viroduv", juce::Colours::black, nullptr, false };
};
} // namespace

// A window manager's resize keeps to what the window says: the editor's limits plus the window's
// title bar and border, from the start and after each resize the user makes.
TEST_F (StandaloneWindow, TellsTheWindowManagerTheEditorsLimits)
{
    SCOPED_TRACE ("opened");
    expectTheEditorsLimits();

    const auto before = editor()->getBounds().getBottomRight() - editor()->getPosition();
    dragTheCorner ({ -120, -60 });
    ASSERT_EQ (editor()->getWidth(), before.x - 120);
    SCOPED_TRACE ("the corner dragged");
    expectTheEditorsLimits();

    dragTheCorner ({ -3000, -3000 });
    ASSERT_EQ (juce::Point<int> (editor()->getWidth(), editor()->getHeight()), smallestEditor);
    SCOPED_TRACE ("the corner dragged to the smallest size");
    expectTheEditorsLimits();
}

// The limits follow the frame (a taller title bar) and a new editor (the app's reset makes one).
TEST_F (StandaloneWindow, TheLimitsFollowTheFrameAndANewEditor)
{
    const auto frameBefore = frame();
    window.setTitleBarHeight (window.getTitleBarHeight() + 12);
    ASSERT_EQ (frame().y, frameBefore.y + 12);
    SCOPED_TRACE ("a taller title bar");
    expectTheEditorsLimits();

    juce::Component::SafePointer<juce::Component> oldEditor (editor());
    window.resetToDefaultState();
    ASSERT_TRUE (pumpUntil ([&oldEditor] { return oldEditor == nullptr; }, "the old editor to go"));
    closeTheAboutBox();
    SCOPED_TRACE ("a new editor");
    expectTheEditorsLimits();
}

// A window manager pings the window now and then, and the framework's global-mouse timer reads the
// display in between: each ping that this read takes in is answered at once, never only when the
// next ping comes.
TEST_F (StandaloneWindow, AnswersEachPingBeforeTheNextComes)
{
    auto& peer = *window.getPeer();
    WindowPinger pinger (peer.getNativeHandle());
    ASSERT_TRUE (pinger.isReady()) << "the X server does not record";
    ASSERT_TRUE (frameworkdisplay::movePointerOff (peer));

    for (unsigned long stamp = 1; stamp <= 20; ++stamp)
    {
        SCOPED_TRACE ("ping " + std::to_string (stamp));
        // The timer's read, before the loop looks at the connection.
        ASSERT_TRUE (answersAfterARead (pinger, peer, stamp, [] { juce::Desktop::getMousePosition(); }));
    }
}
