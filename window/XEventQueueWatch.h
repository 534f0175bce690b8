#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Has the framework handle each event of its X display as soon as Xlib has read it. The framework
// takes its display's events only when poll() finds the connection readable; but any call that
// reads the connection (a round trip such as the pointer query its tooltip and global-mouse timers
// make some 17 times a second, a sync, a look for one kind of event) moves every event that has
// arrived into Xlib's own queue, where poll() cannot see it: such an event waited there for the
// next one to reach the socket. This hears each event Xlib queues, whoever read it, and wakes the
// message loop, which hands the queue to the framework's own X event callback; what Xlib already
// holds when it starts is handed over at once.
// One per process: hold it through juce::SharedResourcePointer. Does nothing where there is no X
// display, and on other systems.
// Message thread.
class XEventQueueWatch
{
public:
    XEventQueueWatch();
    ~XEventQueueWatch();

private:
    struct Hook;
    std::unique_ptr<Hook> hook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XEventQueueWatch)
};
