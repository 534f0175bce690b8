// The framework's X11 declarations (its display, its Xlib entry points) are wanted here only.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "window/WindowSizeHints.h"

#if JUCE_LINUX || JUCE_BSD

#include "window/EventLoopFdCallback.h"

namespace
{
::Window windowOf (void* nativeWindow)
{
    // The peer's native handle carries the X window id; the cast goes through a pointer-sized
    // integer so no bits are lost.
    return (::Window) (juce::pointer_sized_uint) nativeWindow;
}

::Display* frameworkDisplay()
{
    // Null when the framework has started no X window system; nothing is created here, and every
    // caller treats null as having no X11 display.
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}
} // namespace

// A connection of its own that hears each change of the window's size hints.
struct WindowSizeHints::Watch
{
    Watch (WindowSizeHints& o, ::Window w) : owner (o), window (w)
    {
        // A connection of its own, so the property-change selection and the events it brings stay
        // apart from the framework's queue. If it fails, display stays null: no events arrive and
        // the destructor does nothing.
        display = x11.xOpenDisplay (nullptr);
        if (display == nullptr)
            return;

        x11.xSelectInput (display, window, PropertyChangeMask);
        x11.xFlush (display);
        // The loop may hand events over after the message that ended the watch, in the same round.
        eventsCallback = std::make_unique<EventLoopFdCallback> (x11.xConnectionNumber (display), [this] { takeEvents(); });
    }

    ~Watch()
    {
        if (display == nullptr)
            return;

        // The callback goes before the connection is closed, so the loop never polls a closed
        // descriptor.
        eventsCallback.reset();
        x11.xCloseDisplay (display);
    }

    void takeEvents()
    {
        bool hintsChanged = false;
        // Drains every pending event and only notes whether any of them changed the size hints, so
        // a burst of changes leads to a single publish.
        while (x11.xPending (display) > 0)
        {
            XEvent event;
            x11.xNextEvent (display, &event);
            hintsChanged = hintsChanged || (event.type == PropertyNotify && event.xproperty.atom == XA_WM_NORMAL_HINTS);
        }

        // A window the framework has destroyed is asked nothing: the server would answer with an error.
        if (hintsChanged && owner.windowStands() && ! hintsHoldLimits())
            owner.publish();
    }

    // Reads only the first long of the hints, which holds their flags.
    bool hintsHoldLimits() const
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        const auto read = x11.xGetWindowProperty (display, window, XA_WM_NORMAL_HINTS, 0, 1, False, XA_WM_SIZE_HINTS,
                                                  &type, &format, &count, &left, &data);
        long flags = 0;
        if (read == Success && data != nullptr && format == 32 && count > 0)
            flags = *reinterpret_cast<long*> (data);
        if (data != nullptr)
            x11.xFree (data);

        // True only when both the minimum and maximum bits are set. Because our own publish sets
        // both, the notice that our write causes finds them and does not publish again. A failed
        // read leaves flags at 0, which counts as lost limits.
        return (flags & (PMinSize | PMaxSize)) == (PMinSize | PMaxSize);
    }

    WindowSizeHints& owner;
    ::Window window;
    juce::X11Symbols& x11 = *juce::X11Symbols::getInstance();
    ::Display* display = nullptr;
    std::unique_ptr<EventLoopFdCallback> eventsCallback;
};

// nativeWindow is fixed here; windowStands compares it with the peer's handle later on.
WindowSizeHints::WindowSizeHints (juce::Component& w) : window (w)
{
    if (auto* peer = window.getPeer())
        nativeWindow = peer->getNativeHandle();

    // No watch is made without the framework's display or without a peer, so changes to the hints
    // then go unseen.
    if (frameworkDisplay() != nullptr && nativeWindow != nullptr)
        watch = std::make_unique<Watch> (*this, windowOf (nativeWindow));
}

WindowSizeHints::~WindowSizeHints() = default;

void WindowSizeHints::publish()
{
    auto* display = frameworkDisplay();
    auto* peer = window.getPeer();
    auto* limits = peer != nullptr ? peer->getConstrainer() : nullptr;
    // Writes nothing without a display or a constrainer, or once the peer has changed.
    if (display == nullptr || limits == nullptr || ! windowStands())
        return;

    // Through the framework's own connection, so that these hints reach the server after the ones
    // its last move or resize wrote.
    auto& x11 = *juce::X11Symbols::getInstance();
    // Held while the framework's display connection is in use.
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* hints = x11.xAllocSizeHints();
    if (hints == nullptr)
        return;

    const auto factor = peer->getPlatformScaleFactor();
    const auto frameSize = peer->getFrameSizeIfPresent();
    const auto frame = frameSize ? *frameSize : juce::BorderSize<int>();
    const auto physical = juce::Desktop::getInstance().getDisplays().logicalToPhysical (peer->getBounds());
    // Limits are in logical pixels; the hints are physical and exclude the frame. With factor 2,
    // size 400 and edges 8, this gives 792. The result is never less than 1.
    const auto scaled = [factor] (int size, int edges) { return juce::jmax (1, (int) (factor * size) - edges); };

    // The position and size are written along with both limits, so this write carries the
    // framework's last geometry as well as the limits.
    hints->flags = USPosition | USSize | PMinSize | PMaxSize;
    hints->x = physical.getX();
    hints->y = physical.getY();
    hints->width = physical.getWidth();
    hints->height = physical.getHeight();
    hints->min_width = scaled (limits->getMinimumWidth(), frame.getLeftAndRight());
    hints->min_height = scaled (limits->getMinimumHeight(), frame.getTopAndBottom());
    hints->max_width = scaled (limits->getMaximumWidth(), frame.getLeftAndRight());
    hints->max_height = scaled (limits->getMaximumHeight(), frame.getTopAndBottom());

    x11.xSetWMNormalHints (display, windowOf (nativeWindow), hints);
    x11.xFree (hints);
    x11.xFlush (display);
}

#else

struct WindowSizeHints::Watch {};

WindowSizeHints::WindowSizeHints (juce::Component& w) : window (w) {}
WindowSizeHints::~WindowSizeHints() = default;
void WindowSizeHints::publish() {}

#endif

bool WindowSizeHints::windowStands() const
{
    auto* peer = window.getPeer();
    // A peer that was made again has a new handle, so the window counts as gone and no request is
    // sent to it.
    return peer != nullptr && peer->getNativeHandle() == nativeWindow;
}
