#pragma once

#include <juce_events/juce_events.h>

#include <functional>

// Turns SIGTERM, SIGINT and SIGHUP (kill, Ctrl-C, a logout) into a call on the message thread,
// so that an app can shut down in order instead of dying with its files unwritten. One object
// at a time; it puts the previous handlers back when it goes. Does nothing where the system's
// message loop cannot watch a file descriptor (only Linux can).
class ShutdownSignals
{
public:
    // Message thread. onSignal runs on the message thread, once per signal received.
    explicit ShutdownSignals (std::function<void()> onSignal);
    ~ShutdownSignals();

    // Message thread: the Standalone app quits as when its window is closed, from now on until
    // the process ends. Called again, it changes nothing.
    static void quitStandaloneAppOnSignals();

private:
    void drain();

    std::function<void()> callback;
    int pipeEnds[2] { -1, -1 };

    JUCE_DECLARE_NON_COPYABLE (ShutdownSignals)
};
