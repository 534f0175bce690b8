#include "window/MainComp.h"

void MainComp::resized()
{
    if (! midiCntrState->interfaceReady)
        return;

    updateLayout();
    midiCntrState->setSetting (6, juce::String (getWidth()));
    midiCntrState->setSetting (7, juce::String (getHeight()));
}

void MainComp::updateLayout()
{
    const int w = getWidth();
    const float s = (float) w / 1607.0f;
    midiCntrState->uiScale = s;

    appBar->setBounds (appBar->getX(), appBar->getY(), w, AppBar::height);
    keyboardDrawer->setScale (s);

    // The bank page comes to the front among the pages; the dialogs then go in front of it.
    if (bankPageOpen)
        bankComp->layout (w, pageBottom(), s);

    // The pages follow, each in pageArea(): the bank page while it is open, else the page in front.
    layoutSequencerPage (s);
    layoutEditorPage (s);

    // The editor page's inset on the sequencer page is always on top: the drawer and then the
    // dialogs go back in front of it.
    bringDrawerToFront();
    layoutOverlays();
}

juce::Rectangle<int> MainComp::pageArea() const
{
    const int top = AppBar::height;
    return { 0, top, getWidth(), keyboardDrawer->getY() - top };
}

int MainComp::pageBottom() const
{
    return juce::jmin (keyboardDrawer->getY(), getHeight());
}
