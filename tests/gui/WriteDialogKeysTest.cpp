#include "tests/support/FullFrameWindowFixture.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WindowClick.h"

#include <gtest/gtest.h>

namespace
{
void type (juce::Component& window, const juce::String& text)
{
    for (auto c : text)
        window.getPeer()->handleKeyPress (juce::KeyPress ((int) c, juce::ModifierKeys(), c));
    pumpMessages (50);
}
} // namespace

using WriteDialogKeys = FullFrameWindowFixture;

// In a real window: a click on the display's name opens the rename box with the name trimmed and
// the keyboard focus in it; the keys typed land there and Return writes the program under that name.
TEST_F (WriteDialogKeys, ClickTheNameTypeAndReturnWrites)
{
    auto& main = *editor->getMainComp();

    state.selectProgram (1, 20, false, false);
    main.handleCommand (CommandId::writeDialog);
    ASSERT_TRUE (main.writeDialogOpen);
    auto& dialog = *main.writeDialog;
    const auto name = dialog.display->programName;
    ASSERT_EQ (name.length(), 16);

    windowclick::click (*editor, editor->getLocalPoint (dialog.display.get(), juce::Point<int> (90, 35)));
    ASSERT_TRUE (dialog.renameOpen);
    auto& editorBox = *dialog.renameBox->nameEditor;
    EXPECT_EQ (editorBox.getText(), name.trimCharactersAtEnd (" "));
    EXPECT_TRUE (editorBox.hasKeyboardFocus (false));

    // Typing replaces the selected name; the end of a short name has room for more.
    type (*editor, "Warm Pad");
    EXPECT_EQ (editorBox.getText(), "Warm Pad");
    pumpMessages (200);
    saveScreenshot (editor->createComponentSnapshot (editor->getLocalBounds()), juce::File (VORLAN_ARTIFACT_DIR),
                    "write-dialog-rename-typing.png");
    type (*editor, juce::String (" 2") + juce::String::charToString (0x9f));   // kept to 7 bits: a space

    editor->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (pumpUntil ([&] { return ! main.writeDialogOpen; }, "the write dialog to close"));
    EXPECT_EQ (state.programBanks[1]->getProgramName (20), "Warm Pad 2      ");
}

// The rename box opened in a wide window stays over the display when the window is made smallest
// by its corner: its OK lies inside the window and takes the typed name.
TEST_F (WriteDialogKeys, TheRenameBoxFollowsTheDisplayWhenTheWindowShrinks)
{
    auto& main = *editor->getMainComp();

    main.handleCommand (CommandId::writeDialog);
    auto& dialog = *main.writeDialog;
    windowclick::click (*editor, editor->getLocalPoint (dialog.display.get(), juce::Point<int> (90, 35)));
    ASSERT_TRUE (dialog.renameOpen);
    type (*editor, "Short");

    const auto corner = juce::Point<int> (editor->getWidth() - 8, editor->getHeight() - 8);
    windowclick::drag (*editor, corner, corner - juce::Point<int> (2000, 2000));
    ASSERT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 730, 377));

    auto& box = *dialog.renameBox;
    EXPECT_EQ (box.getPosition(), dialog.display->getPosition());
    const auto ok = windowclick::centreOf (*editor, *box.okButton);
    EXPECT_TRUE (editor->getLocalBounds().contains (editor->getLocalArea (&box, box.getLocalBounds())));
    ASSERT_TRUE (windowclick::isUnder (*editor, ok, box.okButton.get()));
    windowclick::click (*editor, ok);
    EXPECT_FALSE (dialog.renameOpen);
    EXPECT_EQ (dialog.display->programName, "Short");
}
