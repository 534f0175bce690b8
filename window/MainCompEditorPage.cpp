/*
 * Builds the editor page and the group focus overlay (flashPanel), places the editor page for each
 * page state, and keeps the controls of both in step with parameter values and the edit buffer.
 * layoutEditorPage puts the editor page off screen under the bank page, full size on the editor
 * page, or as a scaled inset on the sequencer page's four-track view. Clicks on an editor page
 * panel open the overlay for that panel's index; a change from the overlay itself closes it. The
 * sequencer buttons of both pages, and the program display, are routed through
 * handleEditorPageChange.
 */
#include "window/MainComp.h"

#include "pages/SeqPanel.h"

// The editor page (97) and the group focus overlay: building, layout, values and their messages.

void MainComp::buildEditorPages()
{
    editorPanel = std::make_unique<EditorPanel> (midiCntrState);
    addChildComponent (*editorPanel);
    // These fixed bounds only hold until the first layout pass replaces them.
    editorPanel->setBounds (0, 30, 1607, 692);
    editorPanel->addChangeListener (this);
    // Listening to each panel lets handleGroupFocusChange open the overlay for the panel that was
    // clicked.
    for (auto& panel : editorPanel->controlSet.panels)
        panel->addChangeListener (this);
    editorPanel->setVisible (true);

    flashPanel = std::make_unique<FlashPanel> (midiCntrState);
    addChildComponent (*flashPanel);
    flashPanel->addChangeListener (this);
}

void MainComp::listenToEditorPageButtons()
{
    flashPanel->controlSet.panel (PanelTables::seq).seqButton->addChangeListener (this);
    editorPanel->controlSet.panel (PanelTables::seq).seqButton->addChangeListener (this);
    editorPanel->programDisplay.addChangeListener (this);
}

void MainComp::layoutEditorPage (float s)
{
    // Under the open bank page the editor page waits out of sight.
    if (bankPageOpen)
    {
        // The page is moved far above the window instead of hidden, keeping a height scaled from
        // 164.
        editorPanel->setBounds (0, -5000, getWidth(), (int) (164.0f * s));
        return;
    }

    if (currentPage == PageId::editor)
    {
        editorPanel->setAlwaysOnTop (false);
        editorPanel->setBounds (pageArea());
        editorPanel->setScale (s);
        editorPanel->setVisible (true);
        return;
    }

    // On the sequencer page the editor page is a reduced inset in the four-track view.
    editorPanel->setBounds ((int) (680.0f * s), (int) (200.0f * s + 28.0f), (int) (890.0f * s), (int) (400.0f * s));
    if (seqPanel->singleTrackView)
    {
        // In single-track view the bounds are still updated but the inset is hidden.
        editorPanel->setVisible (false);
        return;
    }
    editorPanel->setScale (s * EditorPanel::insetFactor);
    editorPanel->setAlwaysOnTop (true);
    editorPanel->setVisible (true);
}

void MainComp::showParameterValue (int index, int value)
{
    // Indices outside the editor page's controls are ignored, so a stray parameter number does
    // nothing.
    if (! juce::isPositiveAndBelow (index, editorPanel->paramControls.size()))
        return;
    auto* control = editorPanel->paramControls[index];
    editorPanel->setParamValue (control, value);
    flashPanel->setParamValue (control, value);
}

void MainComp::refreshEditorPages()
{
    showCurrentProgram (editorPanel->programDisplay);
    // The edit buffer is copied under the lock once, then read for every control of both sets
    // without holding it.
    const auto record = editBuffer();
    for (auto* set : { &editorPanel->controlSet, &flashPanel->controlSet })
        for (auto* control : set->paramControls)
        {
            control->currentValue = -1;
            set->setParamValue (control, record[control->paramId]);
        }
}

bool MainComp::handleEditorPageChange (juce::ChangeBroadcaster* source)
{
    auto* pageButton = editorPanel->controlSet.panel (PanelTables::seq).seqButton.get();
    auto* overlayButton = flashPanel->controlSet.panel (PanelTables::seq).seqButton.get();

    if (source == pageButton)
        handleCommand (pageButton->commandId);
    else if (source == &editorPanel->programDisplay)
    {
        // Only click area 1 opens the program menu; other display clicks are taken without action.
        if (editorPanel->programDisplay.clickArea == 1)
            showProgramMenu();
    }
    else if (source == overlayButton)
    {
        // The overlay is closed before its sequencer button's command runs, so it does not remain
        // over the new page.
        closeGroupFocus();
        handleCommand (overlayButton->commandId);
    }
    else
        return false;
    return true;
}

bool MainComp::handleGroupFocusChange (juce::ChangeBroadcaster* source)
{
    // A non-negative index means the sender is one of the editor page's panels.
    if (const int index = editorPanel->controlSet.indexOf (source); index >= 0)
        openGroupFocus (index);
    else if (source == flashPanel.get())
        closeGroupFocus();
    else
        return false;
    return true;
}

void MainComp::openGroupFocus (int panelIndex)
{
    const auto area = pageArea();
    flashPanel->showGroup (panelIndex, area.withWidth (FlashPanel::overlayWidth (midiCntrState->uiScale)),
                           editorPanel->controlSet);
}

void MainComp::layoutGroupFocus()
{
    // An open overlay follows the window: the full page area, its panel centred again.
    if (flashPanel->isVisible())
        openGroupFocus (flashPanel->controlSet.indexOf (flashPanel->shownGroup));
}

void MainComp::closeGroupFocus()
{
    // Only a visible overlay is hidden, so calling this when it is already closed does nothing.
    if (flashPanel->isVisible())
        flashPanel->hideGroup (editorPanel->controlSet);
}
