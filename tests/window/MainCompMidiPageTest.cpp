/*
 * Exercises the main component's MIDI setup page and global settings dialog. It covers opening
 * them, choosing ports, closing them with OK, and how each keeps the other out. A connection test
 * is expected at every opening, every port choice and every close. In that test the received flag
 * is cleared, one request is sent to the synthesizer, and the status reads offline until a reply
 * is posted. Port choices are checked through the port file that closing the page writes. Layout
 * is checked by bounds after a resize and by which component a window point hits.
 */
#include "core/PortFile.h"
#include "tests/support/MainCompFixture.h"
#include "tests/support/WindowClick.h"

namespace
{
// The one message every connection test is expected to send, compared byte for byte.
const std::vector<juce::uint8> globalsRequest { 0xF0, 0x01, 0x20, 0x01, 0x0E, 0xF7 };

struct MidiPageInMainTest : MainCompFixture
{
    // What a connection test leaves behind, once the main component has taken its events.
    void expectConnectionTest (const char* step)
    {
        SCOPED_TRACE (step);
        EXPECT_FALSE (state.globalsReceived);
        EXPECT_EQ (toSynth(), std::vector<Bytes> { globalsRequest });
        // The bar's status is read only after the main component has handled its queued events.
        main.handleEventsNow();
        EXPECT_EQ (main.appBar->statusLabel->text, MainComp::offlineText);
    }

    void answer()
    {
        // Sets the flag and posts the event as a reply from the synthesizer would, so the status
        // can turn online.
        state.globalsReceived = true;
        post ({ MidiCntrEvent::globalsReceived });
    }

    juce::String statusOfPage() const { return main.midiPage->statusLabel.text; }
};
} // namespace

TEST_F (MidiPageInMainTest, EveryOpeningChoiceAndCloseRestartsTheConnectionTest)
{
    // The state starts as if a reply had come and the sent messages are drained, so opening the
    // page must itself clear the flag and send the request.
    answer();
    toSynth();

    main.handleCommand (CommandId::midiPage);
    ASSERT_NE (main.midiPage, nullptr);
    EXPECT_TRUE (main.midiPageOpen);
    EXPECT_TRUE (main.midiPage->isAlwaysOnTop());
    EXPECT_EQ (main.midiPage->getBounds(), main.getLocalBounds());
    expectConnectionTest ("opening");
    EXPECT_EQ (statusOfPage(), MainComp::offlineText);

    answer();
    EXPECT_EQ (statusOfPage(), MainComp::onlineText);
    EXPECT_EQ (main.appBar->statusLabel->text, MainComp::onlineText);

    // Choosing a port, even the one already in use, restarts the test once the page's pending
    // change message is delivered.
    main.midiPage->applyPortChoice (MidiSetupCommand::outputPort, 2);   // "Port 1" again
    main.midiPage->dispatchPendingMessages();
    expectConnectionTest ("port choice");
    EXPECT_EQ (statusOfPage(), MainComp::offlineText);

    answer();
    main.midiPage->applyPortChoice (MidiSetupCommand::inputPort, 1);    // "NONE"
    main.midiPage->dispatchPendingMessages();
    toSynth();
    // The flag is set without posting an event, so only the OK handling can have cleared it again.
    state.globalsReceived = true;
    main.midiPage->stsbutChanged (&main.midiPage->okButton);
    main.midiPage->dispatchPendingMessages();
    EXPECT_EQ (main.midiPage, nullptr);
    EXPECT_FALSE (main.midiPageOpen);
    expectConnectionTest ("OK");

    // Closing wrote both files.
    juce::MemoryBlock ports;
    // The port file holds the input name first and the output name second: NONE from the input
    // choice, Port 1 from the output choice.
    state.getPortFile().loadFileAsData (ports);
    const auto names = PortFile::read (ports.getData(), ports.getSize());
    ASSERT_TRUE (names.has_value());
    EXPECT_EQ (names->first, "NONE");
    EXPECT_EQ (names->second, "Port 1");
    EXPECT_TRUE (state.getSettingsFile().existsAsFile());

    answer();
    // Opening the global settings dialog restarts the test as well.
    main.handleCommand (CommandId::globalSetup);
    ASSERT_NE (main.globalSetup, nullptr);
    expectConnectionTest ("global settings");
}

TEST_F (MidiPageInMainTest, OkKeepsThePortAnotherInstanceChose)
{
    windowclick::click (main, windowclick::centreOf (main, *main.appBar->midiButton));
    ASSERT_NE (main.midiPage, nullptr);
    // Another instance writes its own port choice while this page is open; OK must leave that
    // instance's name, Other, in second place.
    choosePortInAnotherInstance (platform, 1, "Other");

    windowclick::click (main, windowclick::centreOf (main, main.midiPage->okButton));
    EXPECT_EQ (main.midiPage, nullptr);
    juce::MemoryBlock ports;
    ASSERT_TRUE (state.getPortFile().loadFileAsData (ports));
    EXPECT_EQ (PortFile::read (ports.getData(), ports.getSize()), std::pair (juce::String ("NONE"), juce::String ("Other")));
}

TEST_F (MidiPageInMainTest, ThePageAndTheGlobalDialogShutEachOtherOut)
{
    main.handleCommand (CommandId::midiPage);
    toSynth();
    // With the page open, GLOBAL neither opens the dialog nor sends anything.
    main.handleCommand (CommandId::globalSetup);
    EXPECT_EQ (main.globalSetup, nullptr);
    EXPECT_TRUE (toSynth().empty());
    main.midiPage->stsbutChanged (&main.midiPage->okButton);
    main.midiPage->dispatchPendingMessages();
    toSynth();

    // The other way round: with the dialog open, the MIDI page command opens nothing.
    main.handleCommand (CommandId::globalSetup);
    ASSERT_NE (main.globalSetup, nullptr);
    main.handleCommand (CommandId::midiPage);
    EXPECT_EQ (main.midiPage, nullptr);
    EXPECT_FALSE (main.midiPageOpen);

    // GLOBAL again closes the dialog; every opening asks once.
    main.handleCommand (CommandId::globalSetup);
    EXPECT_EQ (main.globalSetup, nullptr);
    main.handleCommand (CommandId::globalSetup);
    // The two requests come from the opening before the MIDI page command and from the latest
    // opening; the closing in between sends none.
    EXPECT_EQ (toSynth(), (std::vector<Bytes> { globalsRequest, globalsRequest }));

    // Its OK closes it too.
    main.globalSetup->changeListenerCallback (&main.globalSetup->okButton);
    main.globalSetup->dispatchPendingMessages();
    EXPECT_EQ (main.globalSetup, nullptr);
    EXPECT_FALSE (main.globalSetupOpen);
}

TEST_F (MidiPageInMainTest, TheGlobalDialogShowsEachReplyAndStaysCentredOnResize)
{
    main.handleCommand (CommandId::globalSetup);
    ASSERT_NE (main.globalSetup, nullptr);
    auto& tempo = main.globalSetup->controls[3];
    EXPECT_EQ (tempo.valueText, GLOBAL_Setup::unknownText);

    {
        // The ten global values are replaced under the state's lock, with value 4 at 133, before
        // answer() makes the dialog show them.
        const StateLock::ScopedLockType sl (state.stateLock);
        state.GlobalValues.clearQuick();
        for (int i = 0; i < 10; ++i)
            state.GlobalValues.add ((juce::uint8) (i == 4 ? 133 : 0));
    }
    answer();
    // Value 4 appears in control 3 as a tempo.
    EXPECT_EQ (tempo.valueText, "133 BPM");

    main.setSize (964, 516);
    // The 375-pixel box is centred: (964 - 375) / 2 = 294.
    EXPECT_EQ (main.globalSetup->boxBounds.getX(), (964 - 375) / 2);
    EXPECT_EQ (main.globalSetup->getBounds(), juce::Rectangle<int> (0, 28, 964, 516));
}

TEST_F (MidiPageInMainTest, ResizingKeepsThePageOverEverythingAndItsContentsInPlace)
{
    windowclick::click (main, windowclick::centreOf (main, *main.appBar->midiButton));
    ASSERT_NE (main.midiPage, nullptr);
    main.setSize (964, 516);
    EXPECT_EQ (main.midiPage->getBounds(), juce::Rectangle<int> (0, 0, 964, 516));
    // After the resize the page still covers the whole window, and its latency panel and OK button
    // sit at these fixed places.
    EXPECT_EQ (main.midiPage->latencyPanel.getBounds(), juce::Rectangle<int> (373, 184, 300, 80));
    EXPECT_EQ (main.midiPage->okButton.getBounds(), juce::Rectangle<int> (690, 240, 74, 18));

    // The keys, the bar and the page behind are veiled: the page takes every click.
    for (const auto point : { main.keyboardDrawer->getBounds().getCentre(), main.appBar->getBounds().getCentre(),
                              main.pageArea().getCentre() })
        EXPECT_TRUE (windowclick::isUnder (main, point, main.midiPage.get())) << point.toString();

    windowclick::click (main, windowclick::centreOf (main, main.midiPage->okButton));
    EXPECT_EQ (main.midiPage, nullptr);
    EXPECT_FALSE (main.midiPageOpen);
}

TEST_F (MidiPageInMainTest, TheGlobalDialogStaysInFrontOfTheDrawerAndOfTheBankPage)
{
    windowclick::click (main, windowclick::centreOf (main, *main.appBar->globalButton));
    ASSERT_NE (main.globalSetup, nullptr);
    main.setSize (964, 516);
    // The dialog box's centre is taken in window coordinates before BANK is pressed, so the same
    // point can be checked afterwards.
    const auto dialogCentre = main.getLocalArea (main.globalSetup.get(), main.globalSetup->boxBounds).getCentre();
    // The drawer's centre must hit the dialog, so the dialog covers the drawer.
    EXPECT_TRUE (windowclick::isUnder (main, main.keyboardDrawer->getBounds().getCentre(), main.globalSetup.get()));

    // BANK opens the bank page behind the dialog, which still takes the clicks.
    windowclick::click (main, windowclick::centreOf (main, *main.appBar->bankButton));
    EXPECT_TRUE (main.bankPageOpen);
    EXPECT_TRUE (main.globalSetupOpen);
    EXPECT_TRUE (windowclick::isUnder (main, dialogCentre, main.globalSetup.get()));
    EXPECT_TRUE (windowclick::isUnder (main, main.keyboardDrawer->getBounds().getCentre(), main.globalSetup.get()));
}
