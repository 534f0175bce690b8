#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// A window manager's _NET_WM_PING to a desktop window, sent over a connection of the test's own,
// and the answers the window's client sends back, seen through the X server's RECORD extension:
// the framework answers to the root window with no event mask, which no client receives.
class WindowPinger
{
public:
    // nativeWindow: a peer's native handle.
    explicit WindowPinger (void* nativeWindow);
    ~WindowPinger();

    // The first window inside this one (a peer's native handle) that another client made, such as
    // a plug-in's window inside its host's; nullptr when there is none.
    static void* windowOfAnotherClientIn (void* nativeWindow);

    // Whether the window's parent has the window's size, as the server tells.
    static bool fitsItsParent (void* nativeWindow);

    // False where there is no X server or it does not record.
    bool isReady() const noexcept { return ready; }

    // Sends a ping carrying the stamp where a window manager puts its time; returns once the
    // server has delivered it.
    void ping (unsigned long stamp);

    // Holds the server (it serves no other client) for a while, sends a ping meanwhile and lets go:
    // a round trip the window's client began meanwhile takes the ping in with its answer. From any
    // one thread, while the message thread pumps and asks for answers.
    void pingWhileHoldingTheServer (unsigned long stamp, int holdMs);

    // Whether the window's client has answered the ping of that stamp, as far as the server has
    // told so far.
    bool answered (unsigned long stamp);

private:
    struct Connections;

    void send (unsigned long stamp);

    unsigned long window;
    std::unique_ptr<Connections> x;
    bool ready = false;

    JUCE_DECLARE_NON_COPYABLE (WindowPinger)
};

// Pings the window once it is at rest (its paints done) and, once the ping lies in the framework's
// connection, lets readFirst read that connection before the message loop looks at it; then runs
// the loop until the answer comes, with no further event sent to the window.
::testing::AssertionResult answersAfterARead (WindowPinger& pinger, juce::ComponentPeer& window, unsigned long stamp,
                                              const std::function<void()>& readFirst);
