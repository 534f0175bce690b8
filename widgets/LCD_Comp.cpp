/*
 * Shows the current bank and program on a scaled plate picture and turns a click into a change
 * message. Listeners read clickArea to tell which part was hit, and setProgram updates the shown
 * text and repaints.
 */
#include "widgets/LCD_Comp.h"

#include "widgets/ArialFont.h"

#include <VorlanBinaryData.h>

LCD_Comp::LCD_Comp()
{
    plateImage = juce::ImageCache::getFromMemory (VorlanBinaryData::lcd_plate_png, VorlanBinaryData::lcd_plate_pngSize);
    setSize (182, 45);
}

LCD_Comp::~LCD_Comp() = default;

juce::String LCD_Comp::programLineFor (int bankIndex, int programIndex)
{
    // Bank 1, program 41 gives "B:042": the letter counts from 'A' and the number from 1, padded
    // to three digits.
    return juce::String::charToString ((juce::juce_wchar) ('A' + bankIndex)) + ":"
         + juce::String (programIndex + 1).paddedLeft ('0', 3);
}

void LCD_Comp::setProgram (int bankIndex, int programIndex, int categoryIndex, juce::String name, juce::String catName)
{
    bank = bankIndex;
    program = programIndex;
    category = categoryIndex;
    programLine = programLineFor (bankIndex, programIndex);
    programName = name;
    categoryName = catName;
    repaint();
}

void LCD_Comp::mouseDown (const juce::MouseEvent& e)
{
    // Below 23 units the name line answers. Above it only the left 67 units do, and a click
    // elsewhere sends nothing and leaves clickArea as it was.
    if ((float) e.y > 23.0f * scale)
        clickArea = 2;
    else if ((float) e.x <= 67.0f * scale)
        clickArea = 1;
    else
        return;
    sendChangeMessage();
}

void LCD_Comp::paint (juce::Graphics& g)
{
    auto t = [this] (float v) { return (int) (v * scale); };
    g.setColour (juce::Colours::black);
    g.drawImage (plateImage, 0, 0, t (182), t (45), 0, 0, plateImage.getWidth(), plateImage.getHeight());

    g.setColour (juce::Colour (0xff000e62));
    g.setFont (ArialFont::get (13.0f * scale));
    g.drawText (programLine, t (15), t (7), t (104), t (14), juce::Justification::left, true);
    g.setFont (ArialFont::get (18.0f * scale, juce::Font::bold));
    g.drawText (programName, t (15), t (23), t (170), t (12), juce::Justification::left, true);
}
