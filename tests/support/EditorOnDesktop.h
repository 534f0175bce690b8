#pragma once

#include "core/VorlanAudioProcessor.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TestEnvironment.h"
#include "window/VorlanAudioProcessorEditor.h"

#include <memory>

// The processor's editor as a host shows it: a window on the desktop with a peer of its own, so
// mouse and key events reach it as the window system delivers them; its first layout is done.
inline std::unique_ptr<VorlanAudioProcessorEditor> showEditorOnDesktop (VorlanAudioProcessor& processor,
                                                                        int windowStyle = 0)
{
    std::unique_ptr<VorlanAudioProcessorEditor> editor (
        dynamic_cast<VorlanAudioProcessorEditor*> (processor.createEditor()));

    if (editor != nullptr)
    {
        editor->addToDesktop (windowStyle);
        editor->setVisible (true);
        pumpMessages (200);
        EXPECT_TRUE (pumpUntil ([&editor] { return editor->isShowing(); }, "the editor's window to show"));
        EXPECT_TRUE (pumpUntilDelivered());
    }

    return editor;
}
