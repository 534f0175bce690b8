#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>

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
   #endif

    juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
}

TestEnvironment::~TestEnvironment()
{
    juce.reset();
    homeFolder().deleteRecursively();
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
