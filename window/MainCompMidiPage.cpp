#include "window/MainComp.h"

#include "core/ConnectionSetup.h"

void MainComp::showMidiPage (bool show)
{
    if (globalSetupOpen)
        return;

    midiPageOpen = show;

    if (! show)
    {
        // OK writes the port file with the settings; each choice has been saved as it was made.
        midiCntrState->loadOrSavePorts (1);
        midiPage.reset();
        return;
    }

    closeGroupFocus();
    midiPage = std::make_unique<MIDI_Setup> (*midiCntrState);
    addChildComponent (*midiPage);
    midiPage->addChangeListener (this);
    midiPage->setAlwaysOnTop (true);
    midiPage->setBounds (getLocalBounds());
    midiPage->setVisible (true);

    ConnectionSetup::startConnectionTest (*midiCntrState);
}

bool MainComp::handleMidiPageChange (juce::ChangeBroadcaster* source)
{
    if (! midiPageOpen || midiPage == nullptr || source != midiPage.get())
        return false;

    // The page applies its own choices; only OK is left to do here.
    if (midiPage->command == MidiSetupCommand::close)
    {
        ConnectionSetup::startConnectionTest (*midiCntrState);
        midiCntrState->loadOrSaveSettings (1);
        // Always closed: a page left on screen with nobody listening would lock the window.
        showMidiPage (false);
    }

    return true;
}

void MainComp::showGlobalSetup (bool show)
{
    if (midiPageOpen)
        return;

    globalSetupOpen = show;

    if (! show)
    {
        globalSetup.reset();
        return;
    }

    globalSetup = std::make_unique<GLOBAL_Setup> (*midiCntrState);
    addAndMakeVisible (*globalSetup);
    globalSetup->addChangeListener (this);
    globalSetup->setAlwaysOnTop (false);
    globalSetup->setAlwaysOnTop (true);
    globalSetup->layout (getWidth(), getHeight(), pageBottom());

    ConnectionSetup::startConnectionTest (*midiCntrState);
    globalSetup->refreshFromGlobals (GLOBAL_Setup::copyGlobals (*midiCntrState));
}

bool MainComp::handleGlobalSetupChange (juce::ChangeBroadcaster* source)
{
    if (! globalSetupOpen || midiPageOpen || globalSetup == nullptr || source != globalSetup.get())
        return false;

    if (globalSetup->commandCode == GLOBAL_Setup::okCommand)
        showOverlay (OverlayId::globalSetup, false, 0);

    return true;
}
