/*
 * Reads a window's size hints over its own X connection, keeping minimum and maximum only where
 * the hints' flags mark them set.
 */
#include "tests/support/SizeHints.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

juce::String SizeHints::toString() const
{
    const auto text = [] (const std::optional<juce::Point<int>>& p) { return p ? p->toString() : juce::String ("none"); };
    return "minimum " + text (minimum) + ", maximum " + text (maximum) + ", size " + size.toString();
}

std::optional<SizeHints> readSizeHints (void* nativeWindow)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return std::nullopt;

    XSizeHints hints {};
    long supplied = 0;
    const auto found = XGetWMNormalHints (display, (Window) (juce::pointer_sized_uint) nativeWindow, &hints, &supplied);
    // Closed before the result is checked, so a missing window still leaves no connection open.
    XCloseDisplay (display);
    if (found == 0)
        return std::nullopt;

    SizeHints result;
    if ((hints.flags & PMinSize) != 0)
        result.minimum = juce::Point<int> (hints.min_width, hints.min_height);
    if ((hints.flags & PMaxSize) != 0)
        result.maximum = juce::Point<int> (hints.max_width, hints.max_height);
    // The size is taken without checking any flag, unlike minimum and maximum.
    result.size = { hints.width, hints.height };
    return result;
}
