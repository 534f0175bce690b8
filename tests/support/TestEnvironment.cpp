#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <utility>

#if JUCE_LINUX
 #include <X11/Xlib.h>
#endif

namespace
{
juce::File& homeFolder()
{
    static juce::File folder;
    return folder;
}

#if JUCE_LINUX
// Xvfb without a window manager reports harmless errors that would otherwise end the process.
int lenientXErrorHandler (Display*, XErrorEvent*) { return 0; }

// The names of a window manager's ping, made on the server as a window manager makes them, so that
// the framework's windows answer pings: the framework looks the names up once, as it starts. The
// connection lasts the run, since a server resets when its last client goes.
Display* windowManagerNames = nullptr;

Display* makeWindowManagerNames()
{
    auto* display = XOpenDisplay (nullptr);
    if (display != nullptr)
    {
        char* names[] = { const_cast<char*> ("WM_PROTOCOLS"), const_cast<char*> ("_NET_WM_PING") };
        Atom atoms[std::size (names)];
        XInternAtoms (display, names, (int) std::size (names), False, atoms);
    }
    return display;
}
#endif
}

TestEnvironment::TestEnvironment()
{
    auto& folder = homeFolder();
    folder = juce::File::createTempFile ("vorlan-test-home");
    folder.createDirectory();
    setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);

   #if JUCE_LINUX
    XSetErrorHandler (lenientXErrorHandler);
    windowManagerNames = makeWindowManagerNames();
   #endif

    juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
}

TestEnvironment::~TestEnvironment()
{
    juce.reset();
    homeFolder().deleteRecursively();

   #if JUCE_LINUX
    if (auto* display = std::exchange (windowManagerNames, nullptr))
        XCloseDisplay (display);
   #endif
}

juce::File TestEnvironment::home()
{
    return homeFolder();
}

void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

void saveScreenshot (const juce::Image& shot, const juce::File& folder, const juce::String& fileName)
{
    folder.createDirectory();
    const auto file = folder.getChildFile (fileName);
    file.deleteFile();
    juce::FileOutputStream out (file);
    EXPECT_TRUE (out.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (shot, out));
}
