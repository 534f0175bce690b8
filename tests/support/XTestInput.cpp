/*
 * Fakes pointer and keyboard input through XTEST on its own connection. The constructor sets ready
 * only when the display opens and the extension answers, and every public call returns at once
 * otherwise. Each call ends with an XSync, so the server has processed the faked events before it
 * returns.
 */
#include "tests/support/XTestInput.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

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

    // X coordinates are physical pixels, while callers give the framework's logical ones.
    const auto p = juce::Desktop::getInstance().getDisplays().logicalToPhysical (screenPoint);
    // Screen -1 means the screen the pointer is on.
    XTestFakeMotionEvent (display, -1, p.x, p.y, CurrentTime);
    XTestFakeButtonEvent (display, Button1, True, CurrentTime);
    XTestFakeButtonEvent (display, Button1, False, CurrentTime);
    XSync (display, False);
}

void XTestInput::moveTo (juce::Point<int> screenPoint)
{
    if (! ready)
        return;

    const auto p = juce::Desktop::getInstance().getDisplays().logicalToPhysical (screenPoint);
    XTestFakeMotionEvent (display, -1, p.x, p.y, CurrentTime);
    XSync (display, False);
}

void XTestInput::pressReturn()
{
    pressKey ("Return");
}

void XTestInput::pressKey (const char* keyName, bool withControl)
{
    if (! ready)
        return;

    pressKeyCode (XKeysymToKeycode (display, XStringToKeysym (keyName)), withControl ? "Control_L" : nullptr);
    XSync (display, False);
}

void XTestInput::type (const juce::String& text)
{
    if (! ready)
        return;

    for (const auto character : text)
    {
        // A printable ASCII character's keysym is its code; the keyboard's second column needs Shift.
        const auto symbol = (KeySym) character;
        const auto keyCode = XKeysymToKeycode (display, symbol);
        // Example: for 'A' the key's unshifted keysym is 'a', which differs, so Shift is held.
        const auto shifted = XkbKeycodeToKeysym (display, keyCode, 0, 0) != symbol;
        pressKeyCode (keyCode, shifted ? "Shift_L" : nullptr);
    }
    XSync (display, False);
}

void XTestInput::pressKeyCode (unsigned int keyCode, const char* modifierName)
{
    // The modifier goes down before the key and up after it, so the key is seen with it held;
    // keycode 0 means no modifier.
    const unsigned int modifier = modifierName != nullptr ? XKeysymToKeycode (display, XStringToKeysym (modifierName)) : 0;
    if (modifier != 0)
        XTestFakeKeyEvent (display, modifier, True, CurrentTime);
    XTestFakeKeyEvent (display, keyCode, True, CurrentTime);
    XTestFakeKeyEvent (display, keyCode, False, CurrentTime);
    if (modifier != 0)
        XTestFakeKeyEvent (display, modifier, False, CurrentTime);
}

void XTestInput::focus (void* nativeWindow)
{
    if (! ready)
        return;

    // RevertToParent sends focus to the parent if the window stops being viewable.
    XSetInputFocus (display, (Window) (juce::pointer_sized_uint) nativeWindow, RevertToParent, CurrentTime);
    XSync (display, False);
}
