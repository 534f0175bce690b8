#include "tests/support/XTestInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

XTestInput::XTestInput() : display (XOpenDisplay (nullptr))
{
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    ready = display != nullptr && XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor) != 0;
}

XTestInput::~XTestInput()
{
    if (display != nullptr)
        XCloseDisplay (display);
}

void XTestInput::click (juce::Point<int> screenPoint)
{
    if (! ready)
        return;

    const auto p = juce::Desktop::getInstance().getDisplays().logicalToPhysical (screenPoint);
    XTestFakeMotionEvent (display, -1, p.x, p.y, CurrentTime);
    XTestFakeButtonEvent (display, Button1, True, CurrentTime);
    XTestFakeButtonEvent (display, Button1, False, CurrentTime);
    XSync (display, False);
}

void XTestInput::pressReturn()
{
    if (! ready)
        return;

    const auto key = XKeysymToKeycode (display, XK_Return);
    XTestFakeKeyEvent (display, key, True, CurrentTime);
    XTestFakeKeyEvent (display, key, False, CurrentTime);
    XSync (display, False);
}

void XTestInput::focus (void* nativeWindow)
{
    if (! ready)
        return;

    XSetInputFocus (display, (Window) (juce::pointer_sized_uint) nativeWindow, RevertToParent, CurrentTime);
    XSync (display, False);
}
