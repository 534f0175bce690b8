#include "core/VorlanAudioProcessor.h"
#include "pages/SeqPanel.h"
#include "tests/support/EditorOnDesktop.h"
#include "tests/support/FakePorts.h"
#include "tests/support/FakeSynth.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WindowClick.h"
#include "tests/support/WindowReach.h"
#include "widgets/ArialFont.h"
#include "window/VorlanAudioProcessorEditor.h"

#include <gtest/gtest.h>

namespace
{
// The corners of what the resize corner allows, the sizes between them a window opens at, and
// shapes wider or taller than the layout's.
const juce::Point<int> windowSizes[] { { 1607, 860 }, { 730, 377 },  { 964, 516 },  { 1928, 996 },
                                       { 730, 996 },  { 1928, 377 }, { 1000, 377 }, { 1607, 600 } };

// The sizes the window opens at on the displays of the narrower widths.
const juce::Point<int> openingSizes[] { { 1526, 817 }, { 1365, 731 }, { 1205, 645 }, { 1124, 602 } };

struct Overlay
{
    juce::String name;
    std::function<void (MainComp&)> open, close;
    std::function<juce::Component* (MainComp&)> find;
};

struct SmallWindow : ::testing::Test
{
    SmallWindow()
    {
        openFakePorts (processor.controllerState, platform, true);
        processor.controllerState.aboutShown = true;   // the about box is opened as one overlay below
        editor = showEditorOnDesktop (processor);
    }

    ~SmallWindow() override { editor->removeFromDesktop(); }

    MainComp& main() { return *editor->getMainComp(); }

    void resize (juce::Point<int> size)
    {
        editor->setSize (size.x, size.y);
        pumpMessages (10);
    }

    void clickCentreOf (juce::Component& c)
    {
        ASSERT_NE (editor->getPeer(), nullptr);
        windowclick::click (*editor, windowclick::centreOf (*editor, c));
    }

    void saveShot (const juce::String& fileName)
    {
        pumpMessages (100);
        saveScreenshot (editor->createComponentSnapshot (editor->getLocalBounds()), juce::File (VORLAN_ARTIFACT_DIR),
                        fileName);
    }

    FakePlatform platform;
    VorlanAudioProcessor processor { platform };
    FakeSynth synth { platform.midi, "id1" };
    std::unique_ptr<VorlanAudioProcessorEditor> editor;
};

const Overlay overlays[] {
    { "bar", [] (MainComp&) {}, [] (MainComp&) {}, [] (MainComp& m) -> juce::Component* { return m.appBar.get(); } },
    { "bank page", [] (MainComp& m) { m.handleCommand (CommandId::bankPage); },
      [] (MainComp& m) { m.handleCommand (CommandId::bankPage); },
      [] (MainComp& m) -> juce::Component* { return m.bankComp.get(); } },
    { "global dialog", [] (MainComp& m) { m.handleCommand (CommandId::globalSetup); },
      [] (MainComp& m) { m.showOverlay (OverlayId::globalSetup, false, 0); },
      [] (MainComp& m) -> juce::Component* { return m.globalSetup.get(); } },
    { "MIDI page", [] (MainComp& m) { m.handleCommand (CommandId::midiPage); },
      [] (MainComp& m) { m.showOverlay (OverlayId::midiPage, false, 0); },
      [] (MainComp& m) -> juce::Component* { return m.midiPage.get(); } },
    { "write dialog", [] (MainComp& m) { m.handleCommand (CommandId::writeDialog); },
      [] (MainComp& m) { m.showOverlay (OverlayId::writeDialog, false, 0); },
      [] (MainComp& m) -> juce::Component* { return m.writeDialog.get(); } },
    { "host-slot dialog", [] (MainComp& m) { m.handleCommand (CommandId::hostSlot); },
      [] (MainComp& m) { m.changeListenerCallback (m.hostSlotDialog->cancelButton.get()); },
      [] (MainComp& m) -> juce::Component* { return m.hostSlotDialog.get(); } },
    { "message box", [] (MainComp& m) { m.showMessage ("A notice."); },
      [] (MainComp& m) { m.changeListenerCallback (m.messageBox->okButton.get()); },
      [] (MainComp& m) -> juce::Component* { return m.messageBox.get(); } },
    { "about box", [] (MainComp& m) { m.showOverlay (OverlayId::about, true, 0); },
      [] (MainComp& m) { m.showOverlay (OverlayId::about, false, 0); },
      [] (MainComp& m) -> juce::Component* { return m.aboutPanel.get(); } },
    { "transfer progress", [] (MainComp& m) { m.startTransfer (0, 1); },
      [] (MainComp& m) { m.transfers->finish(); },
      [] (MainComp& m) -> juce::Component* { return m.transfers->progressBar.get(); } },
};

// A right-click on a section panel's own background, near its top left corner: its focus overlay.
void rightClickPanel (MainComp& m, SectionPanel& panel)
{
    auto& window = *m.getTopLevelComponent();
    const auto point = window.getLocalPoint (&panel, juce::Point<int> { 3, 3 });
    ASSERT_EQ (window.getComponentAt (point), &panel);
    windowclick::click (window, point, widgettest::right);
}

// A click on the focus overlay's veil beside its panel closes it.
void clickTheVeil (MainComp& m)
{
    auto& window = *m.getTopLevelComponent();
    const auto point = window.getLocalPoint (m.flashPanel.get(), juce::Point<int> { 2, 2 });
    ASSERT_EQ (window.getComponentAt (point), m.flashPanel.get());
    windowclick::click (window, point);
}

// Everything the window shows on a page (the bar, the page, the keyboard drawer), then each dialog
// over the editor page, then the group focus overlay of each section panel.
std::vector<Overlay> everyPageAndOverlay()
{
    const auto everything = [] (MainComp& m) -> juce::Component* { return &m; };
    const auto showPage = [] (int page) { return [page] (MainComp& m) { m.handleCommand (page); }; };
    const auto showEditTrack = [] (MainComp& m)
    {
        m.handleCommand (CommandId::sequencerPage);
        m.seqPanel->changeListenerCallback (m.seqPanel->editButtons[2].get());
    };
    const auto closeEditTrack = [] (MainComp& m)
    {
        m.seqPanel->changeListenerCallback (m.seqPanel->okButton.get());
        m.handleCommand (CommandId::editorPage);
    };

    std::vector<Overlay> list {
        { "editor page", [] (MainComp&) {}, [] (MainComp&) {}, everything },
        { "sequencer page, four tracks", showPage (CommandId::sequencerPage), showPage (CommandId::editorPage),
          everything },
        { "sequencer page, one track", showEditTrack, closeEditTrack, everything },
    };
    list.insert (list.end(), std::begin (overlays), std::end (overlays));

    for (size_t i = 0; i < (size_t) PanelTables::numPanels; ++i)
        list.push_back ({ "group focus overlay " + juce::String (i),
                          [i] (MainComp& m) { rightClickPanel (m, *m.editorPanel->controlSet.panels[i]); },
                          [] (MainComp& m) { clickTheVeil (m); },
                          [] (MainComp& m) -> juce::Component* { return m.flashPanel.get(); } });
    return list;
}
} // namespace

// Every button and field of every page and dialog lies inside the window with nothing over its
// centre, whether the window opens at a size or is resized to it while the page is shown.
TEST_F (SmallWindow, EveryControlIsInsideAndOnTopAtEverySize)
{
    for (const auto& overlay : everyPageAndOverlay())
    {
        for (const auto openedAt : { windowSizes[0], windowSizes[1] })
        {
            resize (openedAt);
            overlay.open (main());
            ASSERT_TRUE (pumpUntil ([&]
                                    {
                                        auto* shown = overlay.find (main());
                                        return shown != nullptr && shown->isShowing();
                                    },
                                    overlay.name + " to show"));
            auto* root = overlay.find (main());

            for (const auto size : windowSizes)
            {
                SCOPED_TRACE (juce::String (overlay.name) + " opened at " + openedAt.toString() + ", shown at "
                              + size.toString());
                resize (size);
                EXPECT_EQ (windowreach::unreachableControls (*editor, *root).joinIntoString ("\n"), juce::String());
                EXPECT_TRUE (editor->getLocalBounds().contains (main().keyboardDrawer->getBounds()))
                    << "drawer at " << main().keyboardDrawer->getBounds().toString();
                if (root == main().flashPanel.get())
                {
                    EXPECT_TRUE (root->getLocalBounds().contains (main().flashPanel->shownGroup->getBounds()))
                        << "focused panel at " << main().flashPanel->shownGroup->getBounds().toString();
                }
            }

            overlay.close (main());
            pumpMessages (30);
        }
    }
}

// The about box has no button: its picture, the box and the logo below it, lies inside the window.
TEST_F (SmallWindow, AboutBoxInsideTheWindow)
{
    for (const auto size : windowSizes)
    {
        SCOPED_TRACE (size.toString());
        resize (size);
        main().showOverlay (OverlayId::about, true, 0);
        auto& about = *main().aboutPanel;
        const auto picture = editor->getLocalArea (&about, about.pictureArea());
        EXPECT_TRUE (editor->getLocalBounds().contains (picture)) << "picture at " << picture.toString();
        if (size == juce::Point<int> (730, 377))
            saveShot ("about-730x377.png");
        main().showOverlay (OverlayId::about, false, 0);
    }
}

// In the four-track view every step's value readout lies above the keyboard drawer, where a click
// reaches its track: the lowest readouts (value 0) along each track's bottom edge.
TEST_F (SmallWindow, EveryTracksReadoutsLieAboveTheDrawer)
{
    auto& m = main();
    clickCentreOf (*m.editorPanel->controlSet.panel (PanelTables::seq).seqButton);
    ASSERT_EQ (m.currentPage, PageId::sequencer);
    ASSERT_FALSE (m.seqPanel->singleTrackView);
    for (int t = 0; t < SeqPanel::numTracks; ++t)
        m.seqPanel->getTrack (t).setSteps (juce::Array<juce::uint8> (juce::uint8 (0)));

    std::vector<juce::Point<int>> sizes (std::begin (windowSizes), std::end (windowSizes));
    sizes.insert (sizes.end(), std::begin (openingSizes), std::end (openingSizes));
    for (const auto size : sizes)
    {
        SCOPED_TRACE (size.toString());
        resize (size);
        for (int t = 0; t < SeqPanel::numTracks; ++t)
        {
            auto& track = m.seqPanel->getTrack (t);
            const auto area = editor->getLocalArea (m.seqPanel.get(), track.getBounds());
            EXPECT_TRUE (editor->getLocalBounds().contains (area)) << "track " << t << " at " << area.toString();
            for (int step = 0; step < SeqClass::numSteps; ++step)
            {
                const auto readout = editor->getLocalPoint (
                    &track, juce::Point<int> (step * track.getColumnWidth() + track.getColumnWidth() / 2, track.getHeight() - 2));
                EXPECT_TRUE (windowclick::isUnder (*editor, readout, &track))
                    << "track " << t << ", step " << step << " at " << readout.toString() << " lies under "
                    << (editor->getComponentAt (readout) != nullptr ? windowreach::describe (*editor->getComponentAt (readout))
                                                                    : juce::String ("nothing"));
            }
        }
        if (size == juce::Point<int> (1124, 602))
            saveShot ("window-seq-four-1124x602.png");
    }
}

// The bar shows whether the synthesizer answers, readable at every width: its status text lies
// whole inside its label, which lies inside the window with nothing over it and no other part of
// the bar beside it overlapping.
TEST_F (SmallWindow, TheStatusIsReadableAtEveryWidth)
{
    auto& bar = *main().appBar;
    const auto expectReadable = [&] (const juce::String& word)
    {
        for (const auto size : windowSizes)
        {
            SCOPED_TRACE (word + " at " + size.toString());
            resize (size);
            const auto& label = *bar.statusLabel;
            EXPECT_TRUE (label.text.endsWith (word)) << label.text;
            const auto font = ArialFont::named (label.fontName, label.fontHeight, label.fontStyle);
            EXPECT_LE (font.getStringWidthFloat (label.text), (float) label.getWidth()) << label.text;
            EXPECT_EQ (windowreach::unreachableControls (*editor, bar).joinIntoString ("\n"), juce::String());

            for (auto* a : bar.getChildren())
                for (auto* b : bar.getChildren())
                    if (a != b && a->isVisible() && b->isVisible())
                    {
                        EXPECT_FALSE (a->getBounds().intersects (b->getBounds()))
                            << windowreach::describe (*a) << " overlaps " << windowreach::describe (*b);
                    }
        }
    };

    const auto waitForStatus = [&bar] (const juce::String& text)
    {
        ASSERT_TRUE (pumpUntil ([&] { return bar.statusText == text; }, "the status " + text)) << bar.statusText;
    };

    waitForStatus (MainComp::offlineText);
    expectReadable ("OFF-LINE");

    synth.pump();
    waitForStatus (MainComp::onlineText);
    expectReadable ("ON-LINE");
    resize ({ 730, 377 });
    saveShot ("window-730x377.png");
}

// At the smallest window the OK of the bank page, the global dialog and the MIDI page close them; the
// screenshots are for a person to look at.
TEST_F (SmallWindow, OkClosesEachPageAtTheSmallestWindow)
{
    resize (windowSizes[1]);
    auto& m = main();

    m.handleCommand (CommandId::bankPage);
    ASSERT_TRUE (m.bankPageOpen);
    saveShot ("small-bank-page-730.png");
    clickCentreOf (*m.bankComp->okButton);
    EXPECT_FALSE (m.bankPageOpen);

    m.handleCommand (CommandId::globalSetup);
    ASSERT_TRUE (m.globalSetupOpen);
    saveShot ("small-global-730.png");
    clickCentreOf (m.globalSetup->okButton);
    EXPECT_FALSE (m.globalSetupOpen);

    m.handleCommand (CommandId::midiPage);
    ASSERT_TRUE (m.midiPageOpen);
    saveShot ("small-midi-page-730.png");
    clickCentreOf (m.midiPage->okButton);
    EXPECT_FALSE (m.midiPageOpen);
}

// In wide, short windows the sequencer page's single-track view and the group focus overlay open,
// show whole and close by clicks; the screenshots are for a person to look at.
TEST_F (SmallWindow, WideShortWindowsShowTheSequencerAndTheFocusOverlayWhole)
{
    auto& m = main();
    const auto insideTheWindow = [this] (juce::Component& c)
    {
        return editor->getLocalBounds().contains (editor->getLocalArea (&c, c.getLocalBounds()));
    };

    resize ({ 1000, 377 });
    clickCentreOf (*m.editorPanel->controlSet.panel (PanelTables::seq).seqButton);
    ASSERT_EQ (m.currentPage, PageId::sequencer);
    clickCentreOf (*m.seqPanel->editButtons[2]);
    ASSERT_TRUE (m.seqPanel->singleTrackView);
    EXPECT_TRUE (insideTheWindow (m.seqPanel->getTrack (2)));
    saveShot ("window-seq-single-1000x377.png");
    clickCentreOf (*m.seqPanel->okButton);
    EXPECT_FALSE (m.seqPanel->singleTrackView);
    clickCentreOf (*m.seqPanel->programButton);
    EXPECT_EQ (m.currentPage, PageId::editor);

    // The oscillators, the tallest panel, are shown smaller to fit above the drawer.
    resize ({ 1928, 377 });
    rightClickPanel (m, m.editorPanel->controlSet.panel (PanelTables::osc));
    ASSERT_TRUE (m.flashPanel->isVisible());
    EXPECT_TRUE (insideTheWindow (*m.flashPanel->shownGroup));
    saveShot ("focus-1928x377.png");
    clickTheVeil (m);
    EXPECT_FALSE (m.flashPanel->isVisible());
}
