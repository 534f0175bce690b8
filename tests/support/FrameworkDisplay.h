#pragma once

#include <gtest/gtest.h>

namespace juce
{
class ComponentPeer;
}

// The framework's own connection to the X server: its windows brought to rest, and the connection
// read as the framework reads it outside its event callback. Each does nothing where there is no X
// display. Message thread.
namespace frameworkdisplay
{
// Puts the pointer on a corner of the screen off the window, so that no tooltip comes up over it,
// and runs the message loop until the framework has heard that it is over none of its windows.
::testing::AssertionResult movePointerOff (const juce::ComponentPeer& window);

// Runs the message loop until the window has painted all it had waiting and none of its paints is
// still on its way to the server: no completion event is to come. An idle window then gets no event.
::testing::AssertionResult waitForPaintsDone (juce::ComponentPeer& window);

// Paints what the window has waiting, now, without running the message loop: the framework paints
// only once its paints before have reached the server, so those are waited for first, by round
// trips, a bounded number of them.
::testing::AssertionResult paintNow (juce::ComponentPeer& window);

// Whether what the server has sent the connection lies in its socket, waiting up to a bound.
bool holdsWhatWasSent();

// A round trip, as when a window comes to the front or goes.
void sync();

// Has the framework handle every event the server sent its connection before the call, also what
// a round trip already read into Xlib's queue, where the loop's poll cannot see it.
void handleEverythingSent();

// That, then runs the message loop until what the handling posted is delivered: a host at rest.
::testing::AssertionResult takeEverythingSent();

// A look into Xlib's queue and the socket for an event of a kind that never comes to the window
// (a peer's native handle), as the framework's painting looks for its completions.
void lookForAnEventThatNeverComes (void* nativeWindow);
} // namespace frameworkdisplay
