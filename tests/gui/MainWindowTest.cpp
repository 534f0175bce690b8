#include "core/VorlanAudioProcessor.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TestEnvironment.h"
#include "window/VorlanAudioProcessorEditor.h"

#include <gtest/gtest.h>

// The plug-in's window as the Standalone shows it, on a real desktop at two sizes; each screenshot
// lands in the artifacts folder for a person to look at.
TEST (MainWindow, OpensOnTheFullFrameAndSavesScreenshots)
{
    FakePlatform platform;
    VorlanAudioProcessor processor { platform };
    const juce::File folder (VORLAN_ARTIFACT_DIR);
    folder.createDirectory();

    for (const auto& [w, h] : { std::pair { 1607, 860 }, std::pair { 964, 516 } })
    {
        SCOPED_TRACE (w);
        processor.editorWidth = w;
        processor.editorHeight = h;
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        pumpMessages (300);
        ASSERT_NE (editor->getPeer(), nullptr);

        const auto shot = editor->createComponentSnapshot (editor->getLocalBounds());
        ASSERT_EQ (shot.getBounds(), juce::Rectangle<int> (0, 0, w, h));

        // Every pixel is painted by something: none is left to show stale screen contents (the
        // edges of opaque keys drawn at a fractional scale may keep a trace of transparency).
        int seeThrough = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                seeThrough += shot.getPixelAt (x, y).getAlpha() < 250 ? 1 : 0;
        EXPECT_EQ (seeThrough, 0);

        const auto file = folder.getChildFile ("window-" + juce::String (w) + "x" + juce::String (h) + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (shot, out));
        editor->removeFromDesktop();
    }
}
