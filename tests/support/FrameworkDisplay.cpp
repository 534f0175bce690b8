// The framework's X11 declarations (its display, its lock) are wanted here only.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "tests/support/FrameworkDisplay.h"

#include "tests/support/PumpUntil.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <poll.h>

namespace
{
::Display* display()
{
    // Asks without creating, so where the framework never set up its X window system this is null
    // and each helper here returns early.
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}
} // namespace

::testing::AssertionResult frameworkdisplay::movePointerOff (const juce::ComponentPeer& window)
{
    // A second connection on the environment's display; with no X server none opens and there is
    // nothing to move.
    auto* user = XOpenDisplay (nullptr);
    if (user == nullptr)
        return ::testing::AssertionSuccess();

    // Moved as a user moves it, from a connection of its own: the framework hears it leave by an
    // event, which its loop's next look at the connection takes once it is there.
    const auto screen = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
    // Warps to the bottom-right pixel, else the top-left, whichever first lies outside the window;
    // if the window covers both, the pointer stays put.
    for (auto corner : { screen.getBottomRight() - juce::Point<int> (1, 1), screen.getTopLeft() })
        if (! window.getBounds().contains (corner))
        {
            XWarpPointer (user, None, DefaultRootWindow (user), 0, 0, 0, 0, corner.x, corner.y);
            break;
        }
    // The round trip makes the server carry out the warp before the connection closes.
    XSync (user, False);
    XCloseDisplay (user);

    auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    // If the framework still sees a component under the pointer yet nothing waits on its
    // connection, pumping could not change that, so it fails at once.
    if (mouse.getComponentUnderMouse() != nullptr && ! holdsWhatWasSent())
        return ::testing::AssertionFailure() << "the pointer's leaving never reached the framework's connection";
    return pumpUntil ([mouse] { return mouse.getComponentUnderMouse() == nullptr; }, "the pointer to be off the window");
}

::testing::AssertionResult frameworkdisplay::waitForPaintsDone (juce::ComponentPeer& window)
{
    const auto handle = (::Window) (juce::pointer_sized_uint) window.getNativeHandle();
    return pumpUntil ([&]
                      {
                          // Pending repaints are performed on each pass, since until then they are
                          // not yet paints in flight; a display that has gone counts as done.
                          window.performAnyPendingRepaintsNow();
                          return display() == nullptr
                              || juce::XWindowSystem::getInstance()->getNumPaintsPendingForWindow (handle) == 0;
                      },
                      "the window's paints to be done");
}

::testing::AssertionResult frameworkdisplay::paintNow (juce::ComponentPeer& window)
{
    if (display() != nullptr)
    {
        const auto handle = (::Window) (juce::pointer_sized_uint) window.getNativeHandle();
        auto& windowSystem = *juce::XWindowSystem::getInstance();

        // Each trip's round trip brings the server's completion events in, then the framework
        // processes them; after 100 trips with paints still pending it gives up.
        for (int trip = 0; windowSystem.getNumPaintsPendingForWindow (handle) > 0; ++trip)
        {
            if (trip == 100)
                return ::testing::AssertionFailure() << "the window's paints before never reached the server";

            sync();
            windowSystem.processPendingPaintsForWindow (handle);
        }
    }

    window.performAnyPendingRepaintsNow();
    return ::testing::AssertionSuccess();
}

bool frameworkdisplay::holdsWhatWasSent()
{
    if (display() == nullptr)
        return false;
    pollfd connection { XConnectionNumber (display()), POLLIN, 0 };
    // Positive only when bytes wait on the socket within longestWaitMs.
    return poll (&connection, 1, longestWaitMs) > 0;
}

void frameworkdisplay::sync()
{
    if (display() == nullptr)
        return;
    // Taken as the framework's own calls on this connection take it.
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    XSync (display(), False);
}

void frameworkdisplay::handleEverythingSent()
{
    if (display() == nullptr)
        return;
    sync();
    // The round trip has pulled pending events into Xlib's queue, where poll cannot see them;
    // invoking the descriptor's callback directly makes the framework handle them anyway.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (XConnectionNumber (display()));
}

::testing::AssertionResult frameworkdisplay::takeEverythingSent()
{
    handleEverythingSent();
    return pumpUntilDelivered();
}

void frameworkdisplay::lookForAnEventThatNeverComes (void* nativeWindow)
{
    if (display() == nullptr)
        return;
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    XEvent event;
    // The result is discarded: the call is made only for the look itself.
    XCheckTypedWindowEvent (display(), (::Window) (juce::pointer_sized_uint) nativeWindow, CirculateNotify, &event);
}
