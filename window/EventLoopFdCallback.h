#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

// A callback the framework's event loop runs when a descriptor is readable, which never runs once
// this is gone. The loop takes a copy of each callback whose descriptor is readable before it runs
// any of that round; a callback that deletes this one's owner (the message that deletes the last
// editor) would otherwise leave the copy to run on what the owner freed, and on a descriptor whose
// number another may have taken. Does nothing on systems other than Linux and the BSDs.
// Message thread.
class EventLoopFdCallback
{
public:
    EventLoopFdCallback (int fd, std::function<void()> callback);
    ~EventLoopFdCallback();

private:
    [[maybe_unused]] int fd;   // unused where the loop has no descriptors
    std::shared_ptr<std::function<void()>> callback;   // the loop's copies hold it weakly

    JUCE_DECLARE_NON_COPYABLE (EventLoopFdCallback)
};
