// An X event that a read of the window's display brings in while the message loop is busy is
// handled at once, with no further event reaching the window, also one read before the watch on
// Xlib's queue began. A window manager's ping stands for such an event: the window's answer shows
// that it was handled.
#include "core/VorlanAudioProcessor.h"
#include "tests/support/EditorOnDesktop.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/FrameworkDisplay.h"
#include "tests/support/WindowPinger.h"
#include "window/VorlanAudioProcessorEditor.h"
#include "window/XEventQueueWatch.h"

#include <gtest/gtest.h>

#include <array>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// A way the framework reads its display outside its own event callback.
struct Read
{
    const char* name;
    std::function<void (void* nativeWindow)> read;
};

const Read reads[] = {
    { "nothing read: the ping finds the connection readable, as when no read comes first", [] (void*) {} },
    { "the pointer's position asked, as the tooltip and global-mouse timers ask it",
      [] (void*) { juce::Desktop::getMousePosition(); } },
    { "a sync, as when a window comes to the front or goes", [] (void*) { frameworkdisplay::sync(); } },
    { "a look for one kind of event, as painting looks for its completions",
      [] (void* window) { frameworkdisplay::lookForAnEventThatNeverComes (window); } },
};

struct DisplayReads : ::testing::Test
{
    DisplayReads()
    {
        processor.controllerState.aboutShown = true;
        editor = showEditorOnDesktop (processor);
    }

    FakePlatform platform;
    VorlanAudioProcessor processor { platform };
    std::unique_ptr<VorlanAudioProcessorEditor> editor;
};
} // namespace

TEST_F (DisplayReads, AnEventReadOutsideTheEventCallbackIsHandledWithNoFurtherEvent)
{
    ASSERT_NE (editor, nullptr);
    auto& peer = *editor->getPeer();
    auto* window = peer.getNativeHandle();
    WindowPinger pinger (window);
    ASSERT_TRUE (pinger.isReady()) << "the X server does not record";
    ASSERT_TRUE (frameworkdisplay::movePointerOff (peer));

    unsigned long stamp = 0;
    for (const auto& r : reads)
    {
        SCOPED_TRACE (r.name);
        EXPECT_TRUE (answersAfterARead (pinger, peer, ++stamp, [&] { r.read (window); }));
    }
}

// A plain window of the framework's, with no editor to start the watch: the watch starts right after
// the read, as an editor's does when its window opens among events already read.
TEST (XEventQueueWatchStart, AnEventReadBeforeTheWatchBeganIsHandledWithNoFurtherEvent)
{
    juce::Component window;
    window.setSize (200, 100);
    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_TRUE (pumpUntil ([&] { return window.isShowing(); }, "the window to show"));
    auto& peer = *window.getPeer();
    WindowPinger pinger (peer.getNativeHandle());
    ASSERT_TRUE (pinger.isReady()) << "the X server does not record";
    ASSERT_TRUE (frameworkdisplay::movePointerOff (peer));

    unsigned long stamp = 0;
    for (const auto& r : reads)
    {
        SCOPED_TRACE (r.name);
        std::unique_ptr<juce::SharedResourcePointer<XEventQueueWatch>> watch;
        EXPECT_TRUE (answersAfterARead (pinger, peer, ++stamp, [&]
        {
            r.read (peer.getNativeHandle());
            watch = std::make_unique<juce::SharedResourcePointer<XEventQueueWatch>>();
        }));
    }
}

// The last editor goes in the loop's round in which the watch's wake is pending, from a callback
// that round runs before the wake's: the wake's callback, which the loop took as the round began,
// runs nothing of the watch that went, and reads no pipe that has since taken its descriptors.
TEST (XEventQueueWatchEnd, TheLastEditorGoingInTheRoundOfAPendingWakeLeavesNothingOfTheWatchToRun)
{
    FakePlatform platform;
    VorlanAudioProcessor processor { platform };
    processor.controllerState.aboutShown = true;

    // Opened before the editor, so its descriptor is below the watch's and the loop runs it first.
    std::array<int, 2> earlier { -1, -1 }, later { -1, -1 };
    ASSERT_EQ (pipe2 (earlier.data(), O_NONBLOCK | O_CLOEXEC), 0);
    auto editor = showEditorOnDesktop (processor);
    ASSERT_NE (editor, nullptr);
    WindowPinger pinger (editor->getPeer()->getNativeHandle());
    ASSERT_TRUE (pinger.isReady()) << "the X server does not record";

    bool gone = false;
    juce::LinuxEventLoop::registerFdCallback (earlier[0], [&] (int)
    {
        char byte = 0;
        while (read (earlier[0], &byte, 1) > 0) {}
        editor.reset();
        // Whatever the watch closed is free again: this pipe takes the lowest descriptors.
        ASSERT_EQ (pipe2 (later.data(), O_NONBLOCK | O_CLOEXEC), 0);
        ASSERT_EQ (write (later[1], "x", 1), 1);
        gone = true;
    });

    // An event read into Xlib's queue outside the loop's callback: the watch wakes the loop.
    pinger.ping (1);
    frameworkdisplay::sync();
    ASSERT_EQ (write (earlier[1], "x", 1), 1);
    EXPECT_TRUE (pumpUntil ([&] { return gone; }, "the editor to go"));
    pumpMessages();

    char byte = 0;
    EXPECT_EQ (read (later[0], &byte, 1), 1) << "the watch's wake ran after the watch went, on a pipe that is not its own";

    juce::LinuxEventLoop::unregisterFdCallback (earlier[0]);
    for (auto fd : { earlier[0], earlier[1], later[0], later[1] })
        close (fd);
}
