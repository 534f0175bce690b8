/*
 * Builds, lays out and refreshes the sequencer page, and routes its change messages. A parameter
 * index from firstStep up to firstStep + numSteps is a step value, split across tracks by
 * SeqClass::numSteps; any other index goes to the panel's matching control. A refresh reads the
 * edit buffer once and rewrites the listed parameters and every track's steps.
 */
#include "window/MainComp.h"

#include "model/ProgramRecord.h"
#include "pages/SeqPanel.h"

namespace
{
// numSteps is the total count of step parameters across all tracks, unlike the per-track
// SeqClass::numSteps.
constexpr int firstStep = 128, numSteps = 64;
constexpr int sequencerParams[] { 66, 67, 56, 57, 58, 59 };   // the refresh order
} // namespace

void MainComp::buildSequencerPage()
{
    seqPanel = std::make_unique<SeqPanel> (*midiCntrState);
    addChildComponent (*seqPanel);
    // These first bounds are replaced by pageArea() once the sequencer page is the current page.
    seqPanel->setBounds (SeqPanel::pageWidth, AppBar::height, SeqPanel::pageWidth, SeqPanel::pageHeight);
    seqPanel->addChangeListener (this);
    seqPanel->programButton->addChangeListener (this);
}

void MainComp::layoutSequencerPage (float s)
{
    // On any other page the panel is only hidden, without being laid out.
    if (currentPage != PageId::sequencer)
    {
        seqPanel->setVisible (false);
        return;
    }

    seqPanel->setBounds (pageArea());
    if (seqPanel->singleTrackView)
        seqPanel->layoutSingleTrack (s);
    else
        seqPanel->layoutAllTracks (s);
    seqPanel->setVisible (true);
}

bool MainComp::handleSequencerChange (juce::ChangeBroadcaster* source)
{
    // The program button broadcasts separately from the panel, so it is checked first and its
    // command is forwarded.
    if (source == seqPanel->programButton.get())
    {
        handleCommand (seqPanel->programButton->commandId);
        return true;
    }

    // Returning false lets the caller try the other pages' handlers.
    if (source != seqPanel.get())
        return false;

    if (seqPanel->reason == SeqPanel::editTrackReason)
    {
        // The enlarged track takes the inset's place: the editor page waits out of sight, hidden.
        editorPanel->setTopLeftPosition (-2000, AppBar::height);
        editorPanel->setVisible (false);
        seqPanel->showSingleTrack (seqPanel->reasonTrack);
    }
    else if (seqPanel->reason == SeqPanel::showAllTracksReason)
        updateLayout();

    return true;
}

void MainComp::showSequencerValue (int index, int value)
{
    // Index 150 is step 22. It goes to track 22 / SeqClass::numSteps at position 22 %
    // SeqClass::numSteps.
    if (index >= firstStep && index < firstStep + numSteps)
    {
        const auto step = index - firstStep;
        seqPanel->getTrack (step / SeqClass::numSteps).setStep (step % SeqClass::numSteps, value);
        return;
    }

    seqPanel->updateControl (seqPanel->controlFor (index), value);
}

void MainComp::refreshSequencerPage()
{
    const auto record = editBuffer();

    for (auto param : sequencerParams)
    {
        // A value the control already holds would keep its old text.
        auto* control = seqPanel->controlFor (param);
        control->currentValue = -1;
        seqPanel->updateControl (control, ProgramRecord::readByte (record, param));
    }

    for (int t = 0; t < SeqPanel::numTracks; ++t)
    {
        juce::Array<juce::uint8> steps;
        // Track t's steps start at firstStep + SeqClass::numSteps * t in the record, one byte per
        // step.
        for (int i = 0; i < SeqClass::numSteps; ++i)
            steps.add ((juce::uint8) ProgramRecord::readByte (record, firstStep + SeqClass::numSteps * t + i));
        seqPanel->getTrack (t).setSteps (steps);
    }
}
