/*
 * Builds the bank page's buttons, switch, program list, category buttons and display once, hidden
 * until each layout call places them for the window's width and the keyboard's top. Clicks come
 * back through changeListenerCallback: a category button refills the list in place, while bank,
 * menu and switch clicks store a code in command and broadcast a change for the main component to
 * carry out. showCurrentBank reads the bank and program under the state lock. paint decodes the
 * pictures on first use and scales them by the pictureScale that layout computes. park shrinks the
 * page but keeps it and its list.
 */
#include "window/BankComp.h"

#include "core/MidiCntrState.h"
#include "model/ProgramCategories.h"
#include "widgets/Picture.h"
#include "window/CommandIds.h"

#include <VorlanBinaryData.h>

namespace
{
// Every button placeButton sets gets this size; the category pitch and the placing of "OK" also
// count on buttonHeight.
constexpr int buttonWidth = 70, buttonHeight = 18;
// The bank buttons, the list and the categories span 684 pixels from x 300; the pictures 314 from x 20.
constexpr int blockLeft = 300, blockWidth = 684, blockMargin = 12, pictureWidth = 314;
} // namespace

// Widths of 0 for the last two columns leave only the first two showing; the row fill has zero
// alpha, so the panel shows through unselected rows.
void styleProgramList (StsGrid& list)
{
    list.setColumnWidths ({ 50, 140, 0, 0 });
    list.rowHeight = BankComp::rowHeight;
    list.fontHeight = 15;
    list.scrollBarWidth = 32;
    list.rowFillColour = juce::Colour (0x00000000);
    list.selectedFillColour = juce::Colour (0x22038fbe);
    list.labelColour = juce::Colour (0xff00bbbb);
    list.nameColour = juce::Colour (0xff80ffff);
    list.selectedLabelColour = juce::Colour (0xff00cccc);
    list.selectedNameColour = juce::Colour (0xff80ffff);
}

// Every button is owned here, through a unique_ptr or ownedCategoryButtons, and heard by this
// page; addChildComponent leaves them hidden until placeButton shows them.
BankComp::BankComp (MidiCntrState* state) : midiCntrState (state)
{
    auto makeButton = [this] (const juce::String& caption, int id, int type)
    {
        auto button = std::make_unique<StsBut> (caption, id, type);
        addChildComponent (*button);
        button->addChangeListener (this);
        return button;
    };

    // Bank buttons carry ids 0 to 3 and letters from 'A' + b, so b = 2 gives "BANK C".
    for (int b = 0; b < 4; ++b)
        bankButtons[(size_t) b] = makeButton ("BANK " + juce::String::charToString ((juce::juce_wchar) ('A' + b)),
                                              b, StsButType::textButtonLine);
    fileButton = makeButton ("FILE", 6, StsButType::textButtonLine);
    midiButton = makeButton ("MIDI", 6, StsButType::textButtonLine);
    presetsButton = makeButton ("PRESETS", 6, StsButType::textButtonLine);
    okButton = makeButton ("OK", 0, StsButType::dialogButton);

    useLoadedDataLed = std::make_unique<SwitchLED>();
    useLoadedDataLed->caption = "Use Loaded Data";
    useLoadedDataLed->captionColour = juce::Colour (0xfffefefe);
    useLoadedDataLed->captionHeight = 10.0f;
    useLoadedDataLed->setBounds (10, 10, 100, 15);
    addAndMakeVisible (*useLoadedDataLed);
    useLoadedDataLed->addChangeListener (this);

    programList = std::make_unique<StsGrid> (*state);
    addAndMakeVisible (*programList);
    programList->addChangeListener (this);
    styleProgramList (*programList);

    for (int j = 0; j < numCategoryButtons; ++j)
    {
        // Buttons 26 and 27 have no caption but still filter their values.
        const auto caption = j == 0 ? juce::String ("-----") : ProgramCategories::nameOf (j);
        // release hands the button from the unique_ptr to the OwnedArray, which deletes it with
        // the page; categoryButtons keeps the same pointer for indexOf in changeListenerCallback.
        auto* button = ownedCategoryButtons.add (makeButton (caption, 0, StsButType::textButtonLine).release());
        categoryButtons.add (button);
    }

    display = std::make_unique<LCD_Comp>();
    display->setTopLeftPosition (80, 86);
    addAndMakeVisible (*display);
}

// Detaches every child before the member pointers delete them.
BankComp::~BankComp()
{
    removeAllChildren();
}

// Gives the button its fixed size at (x, y) and shows it; this is what makes the hidden children
// from the constructor appear.
void BankComp::placeButton (StsBut& button, int x, int y)
{
    button.setup (x, y, buttonWidth, buttonHeight, true);
    button.setVisible (true);
}

void BankComp::layout (int width, int keyboardTop, float scale)
{
    // Only the margins scale: at scale 1, e = 9 and f = 4; at scale 2, 18 and 8.
    const int e = (int) (9.0f * scale), f = (int) (4.0f * scale);
    panelX = e;
    panelY = f;
    panelWidth = width - 2 * e;
    panelHeight = keyboardTop - f - 35;

    // The buttons and the list keep their pixels; a window too narrow for them moves them left over
    // the pictures, which shrink to the room left of them or go.
    const int x = juce::jmin (blockLeft, width - e - blockMargin - blockWidth);
    // dx is 0 or negative. At width 900 and scale 1, x = min (300, 900 - 9 - 12 - 684) = 195, dx =
    // -105 and pictureScale = 209 / 314, about 0.67. At width 800, x = 95 and the scale, 109 /
    // 314, falls below 0.5, so it becomes 0.
    const int dx = x - blockLeft;
    pictureScale = (float) (pictureWidth + dx) / (float) pictureWidth;
    if (pictureScale < 0.5f)
        pictureScale = 0.0f;

    // The display sits on the emblem while there is room for it, else above the list.
    const auto displayAtEmblem = juce::Point<int> (20 + (int) (60.0f * pictureScale),
                                                   50 + (int) (36.0f * pictureScale));
    // When the display goes above the list, listTop drops by the display's height plus 10, so the
    // list starts below it.
    const bool displayAboveList = pictureScale == 0.0f || displayAtEmblem.x + display->getWidth() > x - 4;
    const int listX = x + 100, listTop = f + 40 + (displayAboveList ? display->getHeight() + 10 : 0);
    display->setTopLeftPosition (displayAboveList ? juce::Point<int> (listX, f + 40) : displayAtEmblem);

    // Bank buttons stand in column x, 36 pixels apart from f + 40.
    for (int b = 0; b < 4; ++b)
        placeButton (*bankButtons[(size_t) b], x, f + 40 + 36 * b);
    placeButton (*fileButton, listX, f + 10);
    placeButton (*midiButton, listX + 78, f + 10);
    placeButton (*presetsButton, listX + 156, f + 10);
    useLoadedDataLed->setTopLeftPosition (listX + 244, f + 16);

    // Seven rows of categories, closer together when the panel is too low for them.
    const int pitch = juce::jlimit (buttonHeight + 2, 36, (panelY + panelHeight - f - 46 - buttonHeight) / 6);
    // Seven rows of four cover all 28 category buttons; index i + 4 * k puts button 5 in row 1,
    // column 1.
    for (int k = 0; k < 7; ++k)
        for (int i = 0; i < 4; ++i)
            placeButton (*categoryButtons[i + 4 * k], listX + 280 + 78 * i, f + 40 + pitch * k);

    // The height is cut to whole rows of 26: with keyboardTop 500 and listTop 44, 407 / 26 = 15
    // rows, so 390 pixels; it never goes below 0.
    const int rows = juce::jmax (0, (keyboardTop - 49 - listTop) / rowHeight * rowHeight);
    programList->setBounds (listX, listTop, 250, rows);

    // "OK" goes below the categories, or to the bank buttons' column when the list ends beside them.
    const int listBottom = listTop + rows;
    // This is the bottom of the seventh category row. "OK" goes there, under the first category
    // column and level with the list's end, if it fits 4 pixels below it. Otherwise it goes under
    // the fourth bank button, or lower at the list's end.
    const int categoriesBottom = f + 40 + 6 * pitch + buttonHeight;
    if (listBottom - buttonHeight >= categoriesBottom + 4)
        placeButton (*okButton, categoryButtons[0]->getX(), listBottom - buttonHeight);
    else
        placeButton (*okButton, x, juce::jmax (listBottom - buttonHeight, f + 40 + 36 * 3 + buttonHeight + 10));

    // The page starts below the 28-pixel bar and ends a pixel above the keyboard's top.
    setBounds (0, 28, width, keyboardTop - 29);
    repaint();
    // Clearing the flag first makes the second call a change, so the framework applies it again
    // and the page returns above its siblings.
    setAlwaysOnTop (false);
    setAlwaysOnTop (true);
}

void BankComp::showCurrentBank()
{
    // The switch is set from the state before the lock is taken.
    useLoadedDataLed->switchedOn = midiCntrState->useLoadedData;
    useLoadedDataLed->repaint();

    // The selection after what the host left waiting, and its bank's names, in one holding.
    const StateLock::ScopedLockType sl (midiCntrState->stateLock);
    // Mode 0 lists a bank (mode 1 lists a category). A program of -1 leaves nothing scrolled.
    const int program = midiCntrState->currentProgram;
    programList->fillProgramList (0, midiCntrState->currentBank);
    programList->selectedRow = program;
    if (program >= 0)
        programList->scrollToRow (program);
}

void BankComp::park()
{
    // The page stays a child with its list filled, only shrunk to 10 by 10.
    setBounds (0, 28, 10, 10);
}

void BankComp::paint (juce::Graphics& g)
{
    // The pictures are decoded when the page is first shown, not while it waits hidden.
    if (! emblemImage.isValid())
    {
        using namespace VorlanBinaryData;
        captionImage = picture (bank_lettering_png, bank_lettering_pngSize);
        wordmarkImage = picture (bank_wordmark_png, bank_wordmark_pngSize);
        emblemImage = picture (bank_emblem_png, bank_emblem_pngSize);
    }

    // The strip left of the panel gets an opaque fill, then the whole page is darkened with a
    // translucent one.
    g.setColour (juce::Colour (0xff00002f));
    g.fillRect (0, 0, panelWidth + 20, getHeight());
    g.fillAll (juce::Colour (0x55000000));

    const auto panel = juce::Rectangle<int> (panelX, panelY, panelWidth, panelHeight).toFloat();
    g.setColour (juce::Colour (0xff212326));
    g.fillRoundedRectangle (panel, 10.0f);
    g.setColour (juce::Colour (0xffe4e4e4));
    g.drawRoundedRectangle (panel, 10.0f, 2.0f);

    if (pictureScale <= 0.0f)
        return;

    // The pictures keep their places around (20, 50), scaled together.
    const auto place = [this] (float x, float y, float w, float h)
    {
        // With k = 0.5, the caption's place (100, 140, 137, 40) becomes (60, 95, 68.5, 20).
        const float k = pictureScale;
        return juce::Rectangle<float> (20.0f + (x - 20.0f) * k, 50.0f + (y - 50.0f) * k, w * k, h * k);
    };
    g.drawImage (emblemImage, place (20.0f, 50.0f, 283.0f, 224.0f));
    g.drawImage (captionImage, place (100.0f, 140.0f, 137.0f, 40.0f));
    g.drawImage (wordmarkImage, place (167.0f, 185.0f, 167.0f, 65.0f));
}

void BankComp::sendCommand (int code)
{
    // Change messages are delivered later and merged, so the main component reads command then;
    // two codes sent before delivery leave only the second.
    command = code;
    sendChangeMessage();
}

void BankComp::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // A source that is not a StsBut casts to nullptr, which indexOf does not find. Index j is the
    // category, 0 being "-----".
    if (const int j = categoryButtons.indexOf (dynamic_cast<StsBut*> (source)); j >= 0)
    {
        programList->fillProgramList (1, j);
        return;
    }

    for (int b = 0; b < 4; ++b)
        if (source == bankButtons[(size_t) b].get())
        {
            // The list's mode and bank are set before the command, because handleBankCommand
            // checks listMode and reads listArg.
            programList->listMode = 0;
            programList->listArg = b;
            sendCommand (BankCommand::showBank);
            return;
        }

    if (source == fileButton.get())
        sendCommand (BankCommand::fileMenu);
    else if (source == midiButton.get())
        sendCommand (BankCommand::transferMenu);
    else if (source == presetsButton.get())
        sendCommand (BankCommand::presetsMenu);
    else if (source == useLoadedDataLed.get())
        sendCommand (BankCommand::useLoadedData);
}
