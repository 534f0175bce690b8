/*
 * Routes termination signals to the message thread through a pipe. The handler writes the signal
 * number as one byte into the pipe's write end, the Linux event loop calls drain when the read end
 * has data, and drain calls the callback once for each byte read. The constructor installs the
 * handlers and keeps the previous ones, which the destructor puts back before the pipe is closed.
 */
#include "core/ShutdownSignals.h"

#if JUCE_LINUX || JUCE_BSD
 #include <csignal>
 #include <fcntl.h>
 #include <unistd.h>
#endif

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
#if JUCE_LINUX || JUCE_BSD
constexpr int signalsHandled[] { SIGTERM, SIGINT, SIGHUP };

// Global because a signal handler gets no object; -1 whenever no object holds the pipe.
volatile int writeEnd = -1;
struct sigaction previous[std::size (signalsHandled)] {};

// Only async-signal-safe calls here: one byte into the pipe, which the message loop watches.
void onSignalReceived (int signalNumber)
{
    const auto byte = (char) signalNumber;
    [[maybe_unused]] const auto written = ::write (writeEnd, &byte, 1);
}
#endif
}

ShutdownSignals::ShutdownSignals (std::function<void()> onSignal)
    : callback (std::move (onSignal))
{
   #if JUCE_LINUX || JUCE_BSD
    jassert (writeEnd < 0);

    if (::pipe (pipeEnds) != 0)
        return;

    // Non-blocking ends: with a full pipe the handler's write fails instead of hanging inside the
    // signal, and drain's loop ends when the pipe is empty instead of waiting.
    for (auto end : pipeEnds)
    {
        ::fcntl (end, F_SETFD, FD_CLOEXEC);
        ::fcntl (end, F_SETFL, ::fcntl (end, F_GETFL) | O_NONBLOCK);
    }

    writeEnd = pipeEnds[1];
    juce::LinuxEventLoop::registerFdCallback (pipeEnds[0], [this] (int) { drain(); });

    struct sigaction action {};
    action.sa_handler = onSignalReceived;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;

    for (size_t i = 0; i < std::size (signalsHandled); ++i)
        sigaction (signalsHandled[i], &action, &previous[i]);
   #endif
}

ShutdownSignals::~ShutdownSignals()
{
   #if JUCE_LINUX || JUCE_BSD
    // A failed pipe call installed no handlers, so there is nothing to put back.
    if (pipeEnds[0] < 0)
        return;

    for (size_t i = 0; i < std::size (signalsHandled); ++i)
        sigaction (signalsHandled[i], &previous[i], nullptr);

    writeEnd = -1;
    juce::LinuxEventLoop::unregisterFdCallback (pipeEnds[0]);

    for (auto end : pipeEnds)
        ::close (end);
   #endif
}

void ShutdownSignals::drain()
{
   #if JUCE_LINUX || JUCE_BSD
    char bytes[16];

    for (auto n = ::read (pipeEnds[0], bytes, sizeof (bytes)); n > 0; n = ::read (pipeEnds[0], bytes, sizeof (bytes)))
        for (decltype (n) i = 0; i < n; ++i)
            if (callback != nullptr)
                callback();
   #endif
}

void ShutdownSignals::quitStandaloneAppOnSignals()
{
    // The app's own quit request saves the plug-in's state and destroys the window, and with it
    // the processor, whose shut-down writes the settings and bank files.
    static ShutdownSignals signals ([]
    {
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    });
}
