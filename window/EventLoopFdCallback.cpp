/*
 * Registers a callback with the framework's Linux event loop that reaches the stored function only
 * through a weak pointer, and unregisters it on destruction; on other systems both do nothing.
 */
#include "window/EventLoopFdCallback.h"

#if JUCE_LINUX || JUCE_BSD

EventLoopFdCallback::EventLoopFdCallback (int descriptor, std::function<void()> cb)
    : fd (descriptor), callback (std::make_shared<std::function<void()>> (std::move (cb)))
{
    // Once this object and its shared function are destroyed, a copy the loop still runs finds
    // lock() empty and returns.
    juce::LinuxEventLoop::registerFdCallback (fd, [weak = std::weak_ptr (callback)] (int)
    {
        // Held while it runs: what it calls may delete the owner.
        if (const auto standing = weak.lock())
            (*standing)();
    });
}

EventLoopFdCallback::~EventLoopFdCallback()
{
    juce::LinuxEventLoop::unregisterFdCallback (fd);
}

#else

EventLoopFdCallback::EventLoopFdCallback (int descriptor, std::function<void()>) : fd (descriptor) {}
EventLoopFdCallback::~EventLoopFdCallback() = default;

#endif
