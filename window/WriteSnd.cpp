/*
 * The write dialog: it shows a snapshot of the edit buffer, taken under the state lock at opening,
 * and lets the user choose a destination bank and slot and rename the program. The bank buttons
 * refill the list, and a selection in the list copies its bank and program into the display. The
 * rename box writes its text into the display's name. writeProgram reads its target and name from
 * the display alone, builds the record from the opening snapshot, then stores it and sends it
 * under one holding of the lock.
 */
#include "window/WriteSnd.h"

#include "model/ProgramCategories.h"
#include "model/ProgramRecord.h"
#include "widgets/ArialFont.h"
#include "window/BankComp.h"

namespace
{
// The synthesizer keeps names in 7-bit characters: anything above becomes a space.
juce::String sevenBitName (const juce::String& name)
{
    // Keeps the name's length; for example, "Café" becomes "Caf " because é is at or above 0x80.
    juce::String kept;
    for (auto c : name)
        kept += juce::String::charToString (c < 0x80 ? c : (juce::juce_wchar) ' ');
    return kept;
}
} // namespace

WriteSnd::WriteSnd (MidiCntrState* state) : midiCntrState (state)
{
    setBufferedToImage (true);

    for (int b = 0; b < 4; ++b)
    {
        auto& button = bankButtons[(size_t) b];
        // Each bank button's id is its index, 0 to 3, and its label runs from "BANK A" to "BANK
        // D".
        button = std::make_unique<StsBut> ("BANK " + juce::String::charToString ((juce::juce_wchar) ('A' + b)),
                                           b, StsButType::textButton);
        // These stay hidden until layout places them and shows them.
        addChildComponent (*button);
        button->addChangeListener (this);
    }

    writeButton = std::make_unique<StsBut> ("WRITE", 999, StsButType::dialogButton);
    addChildComponent (*writeButton);
    cancelButton = std::make_unique<StsBut> ("CANCEL", 999, StsButType::dialogButton);
    addChildComponent (*cancelButton);

    programList = std::make_unique<StsGrid> (*state);
    addAndMakeVisible (*programList);
    programList->addChangeListener (this);
    styleProgramList (*programList);

    display = std::make_unique<LCD_Comp>();
    addChildComponent (*display);

    // The target, the list, the name and the program written come from one holding, after what
    // the host left waiting.
    const StateLock::ScopedLockType sl (state->stateLock);
    programList->fillProgramList (0, state->currentBank);
    shownProgram = state->snapshotEditBuffer();
    const auto& editBuffer = shownProgram.record;
    // A record too short to hold the category byte is shown as category 0.
    const int category = editBuffer.size() > ProgramCategories::recordByte ? editBuffer[ProgramCategories::recordByte] : 0;
    display->setProgram (state->currentBank, state->currentProgram, category,
                         ProgramRecord::readName (editBuffer, ProgramRecord::nameOffset),
                         ProgramCategories::nameOf (category));
}

WriteSnd::~WriteSnd()
{
    removeAllChildren();
}

void WriteSnd::layout (int width, int height)
{
    // The margin grows with the scale: a uiScale of 2 gives 18 pixels.
    const int m = (int) (midiCntrState->uiScale * 9.0f);
    panelX = m;
    panelY = 2;
    panelWidth = width - 2 * m;
    panelHeight = height - 8;

    // d centres the 250-wide list. For width 1000, d is 375, the bank buttons sit at x 275, and
    // their rows start at y 93, 36 pixels apart.
    const int d = (width - 250) / 2;
    for (int b = 0; b < 4; ++b)
    {
        bankButtons[(size_t) b]->setup (d - 100, 93 + 36 * b, 70, 18, true);
        bankButtons[(size_t) b]->setVisible (true);
    }

    display->scale = 1.0f;
    display->setBounds (d, 10, 182, 45);
    display->repaint();
    display->setVisible (true);
    placeRenameBox();

    // Rounds the height left over down to a whole number of list rows, and never below 0.
    const int rows = juce::jmax (0, (height - 109) / BankComp::rowHeight * BankComp::rowHeight);
    programList->setBounds (d, 87, 250, rows);

    // WRITE's bottom lines up with the list's bottom, and CANCEL sits 36 pixels above WRITE.
    cancelButton->setup (d + 280, 87 + rows - 54, 70, 18, true);
    cancelButton->setVisible (true);
    writeButton->setup (d + 280, 87 + rows - 18, 70, 18, true);
    writeButton->setVisible (true);

    setBounds (0, 28, width, height);
}

void WriteSnd::selectCurrentProgram()
{
    // The target the dialog opened on, which its list shows.
    programList->selectedRow = display->program;
    programList->scrollToRow (display->program);
}

void WriteSnd::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x55221e1f));

    const auto panel = juce::Rectangle<int> (panelX, panelY, panelWidth, panelHeight).toFloat();
    g.setColour (juce::Colour (0xff212326));
    g.fillRoundedRectangle (panel, 10.0f);
    g.setColour (juce::Colour (0xffe4e4e4));
    g.drawRoundedRectangle (panel, 10.0f, 2.0f);

    g.setColour (juce::Colour (0xfff0e8e8));
    g.setFont (ArialFont::get (13.0f, juce::Font::bold));
    g.drawText ("Destination:", panelX + 18, panelY + 14, 100, 20, juce::Justification::topLeft, true);
}

void WriteSnd::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    for (int b = 0; b < 4; ++b)
        if (source == bankButtons[(size_t) b].get())
            programList->fillProgramList (0, b);

    // The display's bank and program are the target that writeProgram uses.
    if (source == programList.get())
    {
        display->bank = programList->selectedBank;
        display->program = programList->selectedProgram;
        display->programLine = LCD_Comp::programLineFor (display->bank, display->program);
        display->repaint();
    }

    // renameBox exists only while renameOpen is set, so the checks below never touch a null box.
    if (! renameOpen)
        return;

    if (source == renameBox->okButton.get())
        takeRenamedName();
    else if (source == renameBox->cancelButton.get())
    {
        closeRenameBox();
    }
}

void WriteSnd::openRenameBox()
{
    // A second open while the box is up is ignored.
    if (renameOpen)
        return;

    // The stored name is padded to 16 with spaces; without them the box has room to type.
    pendingName = display->programName.substring (0, ProgramRecord::nameLength).trimCharactersAtEnd (" ");
    renameBox = std::make_unique<RenameCnt>();
    renameBox->nameEditor->setFont (ArialFont::get (14.0f));
    renameBox->nameEditor->setReturnKeyStartsNewLine (false);
    renameBox->nameEditor->setSelectAllWhenFocused (true);
    renameBox->nameEditor->setColour (juce::TextEditor::highlightColourId, juce::Colour (0x40ffffff));
    renameBox->nameEditor->setText (pendingName, false);
    placeRenameBox();
    addAndMakeVisible (*renameBox);
    renameBox->okButton->addChangeListener (this);
    renameBox->cancelButton->addChangeListener (this);
    // Return takes the name, which closes the box, and then asks for a write.
    renameBox->nameEditor->onReturnKey = [this]
    {
        takeRenamedName();
        writeButton->sendChangeMessage();   // the main component writes as for a click on WRITE
    };
    renameOpen = true;
    renameBox->nameEditor->grabKeyboardFocus();
}

void WriteSnd::placeRenameBox()
{
    if (renameBox != nullptr)
        renameBox->setBounds (display->getX(), display->getY(), 180, 43);
}

void WriteSnd::takeRenamedName()
{
    display->programName = renameBox->nameEditor->getText();
    display->repaint();
    closeRenameBox();
}

void WriteSnd::closeRenameBox()
{
    renameOpen = false;
    renameBox->setVisible (false);
    removeChildComponent (renameBox.get());
    // Its button is still delivering the message that brought us here.
    std::shared_ptr<RenameCnt> going (renameBox.release());
    juce::MessageManager::callAsync ([going] {});
}

bool WriteSnd::writeProgram()
{
    auto& state = *midiCntrState;
    const int bank = display->bank, slot = display->program;

    // An out-of-range target returns true without storing or sending anything.
    if (! juce::isPositiveAndBelow (bank, state.programBanks.size()) || ! juce::isPositiveAndBelow (slot, ProgramRecord::slotsPerBank))
        return true;

    // Read, stored and sent in one holding: the synthesizer stores the same program in the same slot.
    const StateLock::ScopedLockType sl (state.stateLock);
    // The record is derived from the snapshot taken at opening, not from the edit buffer as it is
    // now.
    const auto record = state.programNow (shownProgram);
    state.storeProgramData (true, bank, slot, record.getRawDataPointer(), record.size());
    state.programBanks[bank]->setProgramName (slot, sevenBitName (display->programName));
    // The result is whatever sending the dump returns.
    return state.sendSysexBody (SysexProtocol::programDumpBody (bank, slot, record));
}
