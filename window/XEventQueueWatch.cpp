// The framework's X11 declarations (its display, its Xlib entry points) are wanted here only.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "window/XEventQueueWatch.h"

#if JUCE_LINUX || JUCE_BSD

#include "window/EventLoopFdCallback.h"

// The framework's own way into its event loop's callbacks, as its VST3 wrapper uses it.
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <X11/Xproto.h>

#include <array>
#include <atomic>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// How Xlib turns an event read off the wire into the one it queues: false when it queues nothing.
using WireToEvent = Bool (*) (::Display*, XEvent*, xEvent*);
using SetWireToEvent = WireToEvent (*) (::Display*, int, WireToEvent);

// Xlib's table of converters: every core and extension event type, from KeyPress (whose name the
// framework's headers take away).
constexpr int firstEventType = 2, eventTypes = 128;
} // namespace

// The converters of the framework's display wrapped, and a pipe that wakes the message loop.
struct XEventQueueWatch::Hook
{
    Hook (::Display* d, SetWireToEvent set) : display (d), setConverter (set)
    {
        if (pipe2 (wakePipe.data(), O_NONBLOCK | O_CLOEXEC) != 0)
            return;

        // The loop may hand a wake over after the message that ended the watch, in the same round.
        wakeCallback = std::make_unique<EventLoopFdCallback> (wakePipe[0], [this] { handOver(); });
        current = this;
        for (int type = firstEventType; type < eventTypes; ++type)
            converters[(size_t) type] = setConverter (display, type, wakeOnQueued);

        // What Xlib queued before the watch began would otherwise wait for the next event.
        if (x11.xEventsQueued (display, QueuedAlready) > 0)
            wake();
    }

    ~Hook()
    {
        if (current != this)
            return;

        current = nullptr;
        // Xlib converts under the display's lock, which each call here takes: once they are done,
        // no thread is inside wake().
        for (int type = firstEventType; type < eventTypes; ++type)
            if (auto replaced = setConverter (display, type, converters[(size_t) type]); replaced != wakeOnQueued)
                setConverter (display, type, replaced);   // an extension's own, set since: it stays

        wakeCallback.reset();
        close (wakePipe[0]);
        close (wakePipe[1]);
    }

    // Any thread reading the display, inside Xlib with the display locked: only the pipe is
    // written, and once until the loop has answered.
    static Bool wakeOnQueued (::Display* d, XEvent* event, xEvent* wire)
    {
        const auto queued = converters[(size_t) (wire->u.u.type & 0x7f)] (d, event, wire);
        if (auto* hook = current.load(); hook != nullptr && queued != False)
            hook->wake();
        return queued;
    }

    // Any thread.
    void wake()
    {
        if (wakeAsked.exchange (true))
            return;
        const char byte = 1;
        [[maybe_unused]] const auto written = write (wakePipe[1], &byte, 1);
    }

    // What waits in Xlib's queue goes through the framework's callback for its connection, as
    // though the connection had been readable. That callback may end the watch: nothing of it is
    // touched after.
    void handOver()
    {
        char bytes[16];
        while (read (wakePipe[0], bytes, sizeof (bytes)) > 0) {}
        wakeAsked = false;

        if (x11.xEventsQueued (display, QueuedAlready) > 0)
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (x11.xConnectionNumber (display));
    }

    static inline std::array<WireToEvent, eventTypes> converters {};   // the display's own
    static inline std::atomic<Hook*> current { nullptr };

    ::Display* display;
    SetWireToEvent setConverter;
    juce::X11Symbols& x11 = *juce::X11Symbols::getInstance();
    std::array<int, 2> wakePipe { -1, -1 };
    std::atomic<bool> wakeAsked { false };
    std::unique_ptr<EventLoopFdCallback> wakeCallback;
};

XEventQueueWatch::XEventQueueWatch()
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (display == nullptr || Hook::current != nullptr)
        return;

    // The library the framework has loaded for its display.
    static juce::DynamicLibrary xlib ("libX11.so.6");
    if (auto* set = reinterpret_cast<SetWireToEvent> (xlib.getFunction ("XESetWireToEvent")))
        hook = std::make_unique<Hook> (display, set);
}

XEventQueueWatch::~XEventQueueWatch() = default;

#else

struct XEventQueueWatch::Hook {};

XEventQueueWatch::XEventQueueWatch() = default;
XEventQueueWatch::~XEventQueueWatch() = default;

#endif
