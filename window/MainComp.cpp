#include "window/MainComp.h"

MainComp::MainComp (MidiCntrState* state)
    : controllerState (state)
{
}

MainComp::~MainComp()
{
    controllerState->removeListener (this);
    cancelPendingUpdate();
}

void MainComp::buildInterface()
{
}

void MainComp::resized()
{
    if (! controllerState->interfaceReady)
        return;

    controllerState->uiScale = (float) getWidth() / 1607.0f;
}

void MainComp::changeListenerCallback (juce::ChangeBroadcaster*)
{
}

void MainComp::midiCntrStateChanged (MidiCntrState*)
{
    triggerAsyncUpdate();
}

void MainComp::showHostSlot (int, const juce::String&)
{
}

void MainComp::handleAsyncUpdate()
{
    for (auto code : controllerState->takeEvents())
        handleStateEvent (code);
}

void MainComp::handleStateEvent (juce::uint32)
{
}
