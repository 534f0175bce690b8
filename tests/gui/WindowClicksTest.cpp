/*
 * Drives the plug-in's editor window on the desktop with simulated clicks and drags, and checks by
 * hit-testing which component lies under a point as pages and dialogs open, come to the front and
 * close. The WindowClicks fixture builds a processor over a fake platform at 1607 by 860 and shows
 * its editor. Its helpers click a component's centre, resize and pump messages, and save
 * snapshots. barDialogs pairs each app-bar button with a function that returns the dialog's
 * closing button only while that dialog is open. This lets a test open any pair of dialogs and
 * close whatever sits in front until none remain.
 */
#include "core/VorlanAudioProcessor.h"
#include "pages/SeqPanel.h"
#include "tests/support/EditorOnDesktop.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WindowClick.h"
#include "window/VorlanAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using windowclick::isUnder;

namespace
{
// The plug-in's window on the desktop, used only through the mouse as a user would; the shots land
// in the artifacts folder for a person to look at.
struct WindowClicks : ::testing::Test
{
    WindowClicks()
    {
        // Set before the editor is built, so the editor starts from this state; the one test that
        // needs the about panel opens it itself.
        processor.controllerState.aboutShown = true;
        processor.editorWidth = 1607;
        processor.editorHeight = 860;
        editor = showEditorOnDesktop (processor);
    }

    // The window leaves the desktop here, before the members are destroyed in reverse order:
    // editor first, then the processor and the platform it was built over.
    ~WindowClicks() override { editor->removeFromDesktop(); }

    // Gives the centre of c in the editor's coordinates, which is where every helper click lands.
    juce::Point<int> centre (juce::Component& c) const { return windowclick::centreOf (*editor, c); }
    void click (juce::Component& c, juce::ModifierKeys buttons = widgettest::left)
    {
        windowclick::click (*editor, centre (c), buttons);
    }
    // True when windowclick::isUnder finds expected at point, which is how the tests tell which
    // page or dialog is in front.
    bool under (juce::Point<int> point, juce::Component* expected) const { return isUnder (*editor, point, expected); }

    void resize (int w, int h)
    {
        editor->setSize (w, h);
        // Lets the layout triggered by setSize finish before any hit-test reads the new bounds.
        pumpMessages (100);
    }

    void saveShot (const juce::String& fileName)
    {
        saveScreenshot (editor->createComponentSnapshot (editor->getLocalBounds()), juce::File (VORLAN_ARTIFACT_DIR),
                        fileName);
    }

    // Declared before processor because the processor is constructed over it, and members are
    // built in declaration order.
    FakePlatform platform;
    VorlanAudioProcessor processor { platform };
    std::unique_ptr<VorlanAudioProcessorEditor> editor;
    MainComp& main() const { return *editor->getMainComp(); }
};

// A dialog a bar button opens: that button, and while the dialog is on screen the button that closes it.
struct BarDialog
{
    const char* name;
    StsBut& (*opener) (MainComp&);
    // Returns nullptr while the dialog is closed, so a non-null result doubles as "this dialog is
    // open".
    juce::Component* (*closer) (MainComp&);
};

// BANK reads the bankPageOpen flag rather than a pointer, because the bank page's component
// outlives its being shown.
const BarDialog barDialogs[] {
    { "MIDI", [] (MainComp& m) -> StsBut& { return *m.appBar->midiButton; },
      [] (MainComp& m) -> juce::Component* { return m.midiPage != nullptr ? &m.midiPage->okButton : nullptr; } },
    { "BANK", [] (MainComp& m) -> StsBut& { return *m.appBar->bankButton; },
      [] (MainComp& m) -> juce::Component* { return m.bankPageOpen ? m.bankComp->okButton.get() : nullptr; } },
    { "Host", [] (MainComp& m) -> StsBut& { return *m.appBar->hostButton; },
      [] (MainComp& m) -> juce::Component*
      { return m.hostSlotDialog != nullptr ? m.hostSlotDialog->cancelButton.get() : nullptr; } },
    { "GLOBAL", [] (MainComp& m) -> StsBut& { return *m.appBar->globalButton; },
      [] (MainComp& m) -> juce::Component* { return m.globalSetup != nullptr ? &m.globalSetup->okButton : nullptr; } },
    { "WRITE", [] (MainComp& m) -> StsBut& { return *m.appBar->writeButton; },
      [] (MainComp& m) -> juce::Component*
      { return m.writeDialog != nullptr ? m.writeDialog->cancelButton.get() : nullptr; } },
};
} // namespace

TEST_F (WindowClicks, TheSequencerPageShowsTheInsetWithFourTracksAndTheStepsWithOne)
{
    auto& page = *main().seqPanel;
    // Opens the sequencer page through its panel button, as a user would.
    click (*main().editorPanel->controlSet.panel (PanelTables::seq).seqButton);
    ASSERT_EQ (main().currentPage, PageId::sequencer);
    const auto insetCentre = main().editorPanel->getBounds().getCentre();
    EXPECT_TRUE (under (insetCentre, main().editorPanel.get()));
    saveShot ("window-seq-four-1607.png");

    // "Edit" of track 3: a click on step 14 of the enlarged track, where the inset was, sets it.
    click (*page.editButtons[2]);
    ASSERT_TRUE (page.singleTrackView);
    auto& track = page.getTrack (2);
    const auto area = editor->getLocalArea (&page, track.getBounds());
    // With 16 equal step columns, step 14 (index 13) is centred at 13.5 / 16 = 27/32 of the width;
    // the upper quarter leaves room to drag down.
    const juce::Point<int> step14 (area.getX() + area.getWidth() * 27 / 32, area.getY() + area.getHeight() / 4);
    EXPECT_TRUE (under (step14, &track));
    // The value passes through the edit buffer before the step redraws, so the test records it
    // first and then waits for it to change.
    const int before = track.shownValue (13);
    windowclick::drag (*editor, step14, step14.translated (0, 20));
    EXPECT_TRUE (pumpUntil ([&] { return track.shownValue (13) != before; }, "the step to show the edit buffer's new value"));
    saveShot ("window-seq-single-1607.png");

    // 964 by 516 is 60% of 1607 by 860, keeping the aspect ratio, so the step stays at the same
    // relative place.
    resize (964, 516);
    const auto small = editor->getLocalArea (&page, track.getBounds());
    EXPECT_TRUE (under ({ small.getX() + small.getWidth() * 27 / 32, small.getCentreY() }, &track));
    saveShot ("window-seq-single-964.png");

    click (*page.okButton);
    EXPECT_FALSE (page.singleTrackView);
    EXPECT_TRUE (under (main().editorPanel->getBounds().getCentre(), main().editorPanel.get()));
}

TEST_F (WindowClicks, TheMidiPageAndTheGlobalDialogStayInFrontAfterAResize)
{
    click (*main().appBar->midiButton);
    ASSERT_NE (main().midiPage, nullptr);
    resize (964, 516);
    // The keyboard drawer's centre must now hit the MIDI page, proving the page still covers it
    // after the resize.
    EXPECT_TRUE (under (main().keyboardDrawer->getBounds().getCentre(), main().midiPage.get()));
    saveShot ("window-midi-page-resized.png");
    click (main().midiPage->okButton);
    EXPECT_EQ (main().midiPage, nullptr);

    click (*main().appBar->globalButton);
    ASSERT_NE (main().globalSetup, nullptr);
    // 1200 by 642 keeps about the same 1.87 aspect ratio as the default size.
    resize (1200, 642);
    EXPECT_TRUE (under (main().keyboardDrawer->getBounds().getCentre(), main().globalSetup.get()));
    saveShot ("window-global-resized.png");

    // WRITE is refused: it would open under the dialog. BANK opens the bank page behind the
    // dialog; the dialog's OK closes it and leaves the bank page.
    click (*main().appBar->writeButton);
    // A null writeDialog after the click shows the command was refused, not merely hidden.
    EXPECT_EQ (main().writeDialog, nullptr);
    click (*main().appBar->bankButton);
    EXPECT_TRUE (main().bankPageOpen);
    click (main().globalSetup->okButton);
    EXPECT_EQ (main().globalSetup, nullptr);
    click (*main().bankComp->okButton);
    EXPECT_FALSE (main().bankPageOpen);
}

TEST_F (WindowClicks, EachDialogClosesOnItsOwnButton)
{
    click (*main().appBar->writeButton);
    ASSERT_NE (main().writeDialog, nullptr);
    click (*main().writeDialog->cancelButton);
    EXPECT_EQ (main().writeDialog, nullptr);

    click (*main().appBar->hostButton);
    ASSERT_NE (main().hostSlotDialog, nullptr);
    click (*main().appBar->bankButton);   // behind the modal dialog: nothing happens
    EXPECT_FALSE (main().bankPageOpen);
    click (*main().hostSlotDialog->cancelButton);
    EXPECT_EQ (main().hostSlotDialog, nullptr);

    main().showMessage ("Hello");
    click (*main().messageBox->okButton);
    EXPECT_EQ (main().messageBox, nullptr);

    // The about overlay swallows the next click: the bank button below closes it without opening
    // the bank page.
    main().showOverlay (OverlayId::about, true, 0);
    ASSERT_NE (main().aboutPanel, nullptr);
    click (*main().appBar->bankButton);
    EXPECT_EQ (main().aboutPanel, nullptr);
    EXPECT_FALSE (main().bankPageOpen);
}

TEST_F (WindowClicks, ARightClickOnAPanelOpensTheGroupFocusAndTheVeilClosesIt)
{
    auto& lfo = main().editorPanel->controlSet.panel (PanelTables::lfo);
    const auto area = editor->getLocalArea (&lfo, lfo.getLocalBounds());
    juce::Point<int> background;
    // Scans a row 3 px below the panel's top in 3 px steps for a spot where the panel itself, not
    // a child control, is topmost; the scan stops once a point is found.
    for (int x = area.getX() + 2; x < area.getRight() && background.isOrigin(); x += 3)
        if (editor->getComponentAt (x, area.getY() + 3) == &lfo)
            background = { x, area.getY() + 3 };
    // An origin point means no background pixel was found, so the right click would have nowhere
    // meaningful to land.
    ASSERT_FALSE (background.isOrigin());

    windowclick::click (*editor, background, widgettest::right);
    ASSERT_TRUE (main().flashPanel->isVisible());
    // A click near the top-left of the page area, outside the flash panel, must close it.
    windowclick::click (*editor, { 5, main().pageArea().getY() + 5 });
    EXPECT_FALSE (main().flashPanel->isVisible());
}

TEST_F (WindowClicks, EveryPairOfBarDialogsClosesFrontFirst)
{
    // Lists the dialogs open right now, in barDialogs order, by asking each closer.
    const auto shown = [this]
    {
        std::vector<const BarDialog*> dialogs;
        for (const auto& d : barDialogs)
            if (d.closer (main()) != nullptr)
                dialogs.push_back (&d);
        return dialogs;
    };

    for (const auto& first : barDialogs)
        for (const auto& second : barDialogs)
        {
            // Five dialogs give 20 ordered pairs of distinct dialogs.
            if (&first == &second)
                continue;

            SCOPED_TRACE (juce::String (first.name) + " then " + second.name);
            click (first.opener (main()));
            click (second.opener (main()));

            // What the second command opened comes in front (the bank page opens behind on purpose).
            if (auto* opened = second.closer (main()); opened != nullptr && juce::String (second.name) != "BANK")
            {
                EXPECT_TRUE (under (centre (*opened), opened)) << second.name << " opened behind";
            }

            // The dialog in front is the one whose closing button a click reaches; it must close.
            for (auto dialogs = shown(); ! dialogs.empty(); dialogs = shown())
            {
                // The front dialog is the first one whose closing button is hit by a click at its
                // own centre.
                const auto front = std::find_if (dialogs.begin(), dialogs.end(), [this] (const BarDialog* d)
                                                 { return under (centre (*d->closer (main())), d->closer (main())); });
                // Failing here stops the loop when no open dialog can be reached, so it cannot
                // spin forever.
                ASSERT_NE (front, dialogs.end()) << "no dialog on screen can be closed";
                click (*(*front)->closer (main()));
                // Every pass must close one dialog, so the list shrinks and the loop ends.
                ASSERT_EQ ((*front)->closer (main()), nullptr) << (*front)->name << " stayed open";
            }
        }
}

TEST_F (WindowClicks, AMessageComesInFrontOfEveryDialogAndThenBothClose)
{
    // Runs every bar dialog with both a plain notice and a question, 10 runs in all.
    for (const auto& dialog : barDialogs)
        for (const bool question : { false, true })
        {
            SCOPED_TRACE (juce::String (dialog.name) + (question ? ", question" : ", notice"));
            click (dialog.opener (main()));
            ASSERT_NE (dialog.closer (main()), nullptr);

            bool agreed = false;
            if (question)
                main().askQuestion ("Replace x.syx?", [&agreed] { agreed = true; });
            else
                main().showMessage ("3 MIDI messages could not be sent to the synthesizer.");

            auto& ok = *main().messageBox->okButton;
            // The message must be hit at its own OK button, above the dialog opened beneath it.
            EXPECT_TRUE (under (centre (ok), &ok));
            click (ok);
            ASSERT_EQ (main().messageBox.get(), nullptr);
            EXPECT_EQ (agreed, question);

            auto& closer = *dialog.closer (main());
            // Once the message has gone, the dialog's own closer must be reachable again.
            EXPECT_TRUE (under (centre (closer), &closer));
            click (closer);
            ASSERT_EQ (dialog.closer (main()), nullptr);
        }
}
