#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

struct _XDisplay;

// A user's mouse and keyboard as the X server makes them: events faked through the XTEST extension
// on a connection of the test's own, so they reach the framework's connection as a real device's
// do, and the window takes them whenever its message loop reads them, after or before what other
// threads posted meanwhile. Each call returns once the server has sent its events on. Does nothing
// where there is no X display or no XTEST. From the thread that made it.
class XTestInput
{
public:
    XTestInput();
    ~XTestInput();

    // False where there is no X server or it has no XTEST.
    bool isReady() const noexcept { return ready; }

    // The pointer moves to a point of the screen, in the framework's logical pixels, and the left
    // button is pressed and released there.
    void click (juce::Point<int> screenPoint);

    // The pointer moves to a point of the screen, in the framework's logical pixels.
    void moveTo (juce::Point<int> screenPoint);

    // Return pressed and released, into the window that has the server's keyboard focus.
    void pressReturn();

    // A key by its X name ("Down", "Escape", "a") pressed and released, with Control held if asked,
    // into the window that has the server's keyboard focus.
    void pressKey (const char* keyName, bool withControl = false);

    // Each character of a text typed as its key, with Shift where the keyboard needs it. Printable
    // ASCII only.
    void type (const juce::String& text);

    // The server's keyboard focus goes to a window (a peer's native handle).
    void focus (void* nativeWindow);

private:
    void pressKeyCode (unsigned int keyCode, const char* modifierName);

    _XDisplay* display = nullptr;
    bool ready = false;

    JUCE_DECLARE_NON_COPYABLE (XTestInput)
};
