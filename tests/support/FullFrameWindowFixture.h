#pragma once

#include "core/VorlanAudioProcessor.h"
#include "tests/support/EditorOnDesktop.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/FakePorts.h"
#include "window/VorlanAudioProcessorEditor.h"

#include <gtest/gtest.h>

// A window at the full frame with its ports open, on the desktop as a host shows it, its about box
// already seen: mouse and key events reach it through its peer.
class FullFrameWindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        openFakePorts (state, platform, true);
        state.aboutShown = true;
        processor.editorWidth = 1607;
        processor.editorHeight = 860;
        editor = showEditorOnDesktop (processor, juce::ComponentPeer::windowHasTitleBar);
        ASSERT_NE (editor, nullptr);
        ASSERT_NE (editor->getPeer(), nullptr);
    }

    void TearDown() override
    {
        if (editor != nullptr)
            editor->removeFromDesktop();
    }

    FakePlatform platform;
    VorlanAudioProcessor processor { platform };
    MidiCntrState& state = processor.controllerState;
    std::unique_ptr<VorlanAudioProcessorEditor> editor;
};
