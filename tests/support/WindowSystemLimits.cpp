/*
 * Reads the window manager's normal size hints of a peer's X window over a short-lived connection;
 * without a display, or off Linux, both points are zero.
 */
#include "tests/support/WindowSystemLimits.h"

#if JUCE_LINUX
 #include <X11/Xlib.h>
 #include <X11/Xutil.h>
#endif

std::pair<juce::Point<int>, juce::Point<int>> windowSystemLimits (juce::ComponentPeer& peer)
{
#if JUCE_LINUX
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return {};

    XSizeHints hints {};
    long supplied = 0;
    XGetWMNormalHints (display, (::Window) (juce::pointer_sized_uint) peer.getNativeHandle(), &hints, &supplied);
    XCloseDisplay (display);
    // supplied is not checked: a hint never set reads as the zero the struct began with.
    return { { hints.min_width, hints.min_height }, { hints.max_width, hints.max_height } };
#else
    juce::ignoreUnused (peer);
    return {};
#endif
}
