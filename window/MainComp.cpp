#include "window/MainComp.h"

#include "core/FileLoader.h"
#include "pages/SeqPanel.h"
#include "widgets/StyledMenu.h"

MainComp::MainComp (MidiCntrState* state) : juce::ComponentMovementWatcher (this), midiCntrState (state)
{
}

MainComp::~MainComp()
{
    midiCntrState->removeListener (this);

    // A menu left open would outlive the window it was opened from.
    dismissMenusOpenedIn (*this);

    // Whatever a transmit had not queued yet stays unsent; a receive goes on and ends itself.
    transfers.reset();

    // A host-slot dialog belongs to this window only; the host's program changes load again.
    midiCntrState->endHostProgramMode();

    stopTimer();
}

void MainComp::buildInterface()
{
    // The pages come first (each page's owner builds it here), then the drawer and the bar on top.
    buildBankPage();
    buildEditorPages();
    buildSequencerPage();

    // The octave strip marks the octave the keys play (key 36 at the default octave 3).
    keyboardDrawer = std::make_unique<KeyBrd> (*midiCntrState);
    midiCntrState->keyboardVelocity = keyboardDrawer->velocitySlider->value;
    addChildComponent (*keyboardDrawer);
    keyboardDrawer->addChangeListener (this);
    keyboardDrawer->setAlwaysOnTop (true);

    appBar = std::make_unique<AppBar> (*midiCntrState);
    addAndMakeVisible (*appBar);
    appBar->setBounds (0, 0, 1607, AppBar::height);
    appBar->addChangeListener (this);
    for (auto* button : { appBar->bankButton.get(), appBar->hostButton.get(), appBar->seqButton.get(),
                          appBar->rstButton.get(), appBar->fileButton.get(), appBar->editButton.get(),
                          appBar->midiButton.get(), appBar->sendButton.get(), appBar->recvButton.get(),
                          appBar->writeButton.get(), appBar->globalButton.get() })
        button->addChangeListener (this);
    appBar->channelLabel->addChangeListener (this);
    appBar->showChannel (midiCntrState->deviceChannel);

    currentPage = PageId::editor;
    listenToEditorPageButtons();
    refreshFromEditBuffer();
    startTimer (eventPollMs);
    setSize (1607, 830);

    if (! midiCntrState->aboutShown)
        showOverlay (OverlayId::about, ! aboutOpen, 2000);

    keyboardDrawer->setVisible (true);
    midiCntrState->aboutShown = true;

    // The globals are asked for again below: only an answer from now on counts.
    midiCntrState->globalsReceived = false;

    // No listener is registered yet, so a posted off-line event would be dropped: show it here.
    handleStateEvent (MidiCntrEvent::offline);
    midiCntrState->sendRequest (globalsRequest, 0, 0);
}
