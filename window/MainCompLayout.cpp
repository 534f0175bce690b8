#include "window/MainComp.h"

#include "pages/SeqPanel.h"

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
    // The layout keeps its proportions: it scales by the tighter of the two sides, so the pages and
    // the drawer fit a window of any shape.
    const int w = getWidth();
    const float s = juce::jmin ((float) w / 1607.0f, (float) getHeight() / 860.0f);
    midiCntrState->uiScale = s;

    appBar->setBounds (appBar->getX(), appBar->getY(), w, AppBar::height);
    keyboardDrawer->setScale (s);

    // The bank page comes to the front among the pages; the dialogs then go in front of it.
    if (bankPageOpen)
        bankComp->layout (w, pageBottom(), s);

    // The pages follow, each in pageArea(): the bank page while it is open, else the page in front.
    layoutSequencerPage (s);
    layoutEditorPage (s);
    layoutGroupFocus();

    layoutOverlays();
    orderFrontToBack();
}

void MainComp::orderFrontToBack()
{
    // Back to front. Each goes in front of those before it; the framework keeps a child that is
    // not always on top (the pages, the bar) behind those that are (all the rest). The message box
    // answers over whatever dialog it came to, so it lies in front of them all.
    juce::Component* const backToFront[] {
        seqPanel.get(), editorPanel.get(), appBar.get(), bankComp.get(), flashPanel.get(), keyboardDrawer.get(),
        writeDialog.get(), globalSetup.get(), midiPage.get(), transfers->progressBar.get(), aboutPanel.get(),
        hostSlotDialog.get(), messageBox.get()
    };

    for (auto* child : backToFront)
        if (child != nullptr)
            child->toFront (false);
}

void MainComp::retakeModalInput()
{
    if (! isShowing())
        return;

    // Back to front as above, each with whether it takes the keyboard focus: the newest modal
    // component takes the clicks, so once one enters again, every dialog in front of it does too.
    const std::pair<juce::Component*, bool> modalBackToFront[] {
        { transfers->progressBar.get(), true }, { aboutPanel.get(), true },
        { hostSlotDialog.get(), false }, { messageBox.get(), false }
    };

    bool entering = false;
    for (auto [dialog, takesFocus] : modalBackToFront)
    {
        if (dialog == nullptr)
            continue;

        entering = entering || ! dialog->isCurrentlyModal (false);
        if (entering)
        {
            dialog->exitModalState (0);
            dialog->enterModalState (takesFocus, nullptr, false);
        }
    }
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
