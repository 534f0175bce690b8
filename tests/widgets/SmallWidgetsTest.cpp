/*
 * Tests the small widgets one at a time. It covers the program LCD's text and click areas, the
 * status label's press area and paint modes, and the LED switch and check box toggles. It also
 * checks the check box caption drawn by its parent, the progress overlay's layout and fill, and
 * the rename box's length limit. Each test builds its widget directly, reads its public fields,
 * sends presses through the shared down and up helpers and collects change notifications with a
 * ChangeLog.
 */
#include "widgets/Check_But.h"
#include "widgets/LCD_Comp.h"
#include "widgets/ProgBar.h"
#include "widgets/RenameCnt.h"
#include "widgets/StsLabel.h"
#include "widgets/SwitchLED.h"
#include "tests/support/WidgetTesting.h"

#include <gtest/gtest.h>

using namespace widgettest;

TEST (LCD_Comp, ShowsBankAndProgramNumber)
{
    struct Case { int bank, program; const char* line; };
    // The line is the bank letter counted from A, then the program plus one in three digits: bank
    // 3, program 127 gives D:128.
    const Case cases[] = { { 0, 0, "A:001" }, { 1, 9, "B:010" }, { 2, 99, "C:100" }, { 3, 127, "D:128" } };
    LCD_Comp lcd;
    // The LCD starts at the 182 by 45 size of its plate picture.
    EXPECT_EQ (lcd.getBounds(), juce::Rectangle<int> (0, 0, 182, 45));
    for (const auto& c : cases)
    {
        lcd.setProgram (c.bank, c.program, 7, "Fat Bass", "Bass");
        EXPECT_EQ (lcd.programLine, c.line);
        EXPECT_EQ (lcd.bank, c.bank);
        EXPECT_EQ (lcd.program, c.program);
    }
    EXPECT_EQ (lcd.programName, "Fat Bass");
    EXPECT_EQ (lcd.categoryName, "Bass");
    EXPECT_EQ (lcd.category, 7);
    EXPECT_TRUE (paintsOnlyInside (lcd));
}

TEST (LCD_Comp, ReportsTheAreaClicked)
{
    struct Case { float scale; int x, y; int area; };   // area 0: nothing sent
    // At scale 0.5 the same areas lie at half the coordinates: (40,12) stands for (80,24), in area
    // 2 like (5,24) at scale 1. A press in no area sends no change.
    const Case cases[] = {
        { 1.0f, 60, 10, 1 }, { 1.0f, 67, 23, 1 }, { 1.0f, 100, 10, 0 }, { 1.0f, 100, 30, 2 }, { 1.0f, 5, 24, 2 },
        { 0.5f, 30, 10, 1 }, { 0.5f, 40, 10, 0 }, { 0.5f, 40, 12, 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + "," + juce::String (c.y) + " @" + juce::String (c.scale));
        LCD_Comp lcd;
        lcd.scale = c.scale;
        ChangeLog log (lcd, [&] { return juce::String (lcd.clickArea); });
        down (lcd, c.x, c.y);
        EXPECT_EQ (log.take(), c.area == 0 ? juce::StringArray() : juce::StringArray (juce::String (c.area)));
    }
}

TEST (StsLabel, ReportsOnlyPressesStrictlyInside)
{
    StsLabel label;
    label.setSize (50, 20);
    int clicks = 0;
    ChangeLog log (label, [&] { return juce::String (++clicks); });
    // On a 50 by 20 label only presses from 1 to 49 across and 1 to 19 down count. The edges at 0,
    // 50 and 20 do not.
    const int inside[][2] = { { 1, 1 }, { 49, 19 }, { 25, 10 } };
    const int outside[][2] = { { 0, 10 }, { 25, 0 }, { 50, 10 }, { 25, 20 } };
    for (auto& p : inside)
    {
        down (label, p[0], p[1]);
        EXPECT_EQ (log.take().size(), 1) << p[0] << "," << p[1];
    }
    for (auto& p : outside)
    {
        down (label, p[0], p[1]);
        EXPECT_EQ (log.take().size(), 0) << p[0] << "," << p[1];
    }
}

TEST (StsLabel, DrawsFillBorderAndTextByMode)
{
    StsLabel label;
    label.setSize (40, 16);
    label.text = "OFF-LINE";
    label.textColour = juce::Colours::white;
    label.fillColour = juce::Colour (0xff102030);
    label.borderColour = juce::Colour (0xffff0000);
    // Mode 0 paints neither fill nor border, mode 1 fills the whole label, and mode 2 also draws a
    // border over the fill's edge pixels.
    for (int mode : { 0, 1, 2 })
    {
        label.labelMode = mode;
        juce::Image image (juce::Image::ARGB, 40, 16, true);
        {
            juce::Graphics g (image);
            label.paint (g);
        }
        EXPECT_EQ (image.getPixelAt (0, 0), mode == 2 ? label.borderColour : (mode == 1 ? label.fillColour : juce::Colour()));
        EXPECT_EQ (image.getPixelAt (2, 2), mode >= 1 ? label.fillColour : juce::Colour());
    }
}

TEST (SwitchLED, TogglesOnlyOnTheLed)
{
    SwitchLED led;
    led.setBounds (10, 10, 100, 15);
    ChangeLog log (led, [&] { return led.switchedOn ? juce::String ("on") : juce::String ("off"); });
    // Presses from x 0 to 19 of the 100-wide switch toggle it; from x 20 on they are ignored.
    down (led, 19, 5);
    EXPECT_EQ (log.take(), juce::StringArray ("on"));
    down (led, 20, 5);
    EXPECT_TRUE (log.take().isEmpty());
    down (led, 0, 5);
    EXPECT_EQ (log.take(), juce::StringArray ("off"));
    // The LED picture holds two 14-pixel frames.
    EXPECT_EQ (led.ledImage.getBounds(), juce::Rectangle<int> (0, 0, 28, 9));
    EXPECT_TRUE (paintsOnlyInside (led));
}

TEST (Check_But, TogglesOnThePressAndShowsThePressedLookWhileHeld)
{
    Check_But box;
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (0, 0, 30, 30));
    ChangeLog log (box, [&] { return juce::String ((int) box.ticked); });
    // The tick flips on the press, not the release, and pressed marks the held look until up.
    down (box, 5, 5);
    EXPECT_EQ (log.take(), juce::StringArray ("1"));
    EXPECT_TRUE (box.pressed);
    up (box, 5, 5);
    EXPECT_TRUE (log.take().isEmpty());
    EXPECT_FALSE (box.pressed);
    EXPECT_TRUE (box.ticked);
    for (auto* image : { &box.tickedImage, &box.untickedImage, &box.pressedImage })
        EXPECT_EQ (image->getBounds(), juce::Rectangle<int> (0, 0, 20, 11));
}

TEST (Check_But, ParentPaintsTheCaptionBesideTheBoxOnlyWhenAsked)
{
    Check_But box;
    box.setTopLeftPosition (10, 40);
    box.caption = "Clock ON/OFF";
    box.captionColour = juce::Colours::white;
    auto captionPixels = [&]
    {
        juce::Image parent (juce::Image::ARGB, 400, 100, true);
        {
            juce::Graphics g (parent);
            box.paintCaption (g);
        }
        int drawn = 0, misplaced = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 400; ++x)
                if (parent.getPixelAt (x, y).getAlpha() != 0)
                    (x >= 40 && x < 340 && y >= 40 && y < 55 ? drawn : misplaced)++;
        return std::make_pair (drawn, misplaced);
    };
    // With ownCaption set, paintCaption draws nothing on the parent.
    box.ownCaption = true;
    EXPECT_EQ (captionPixels(), std::make_pair (0, 0));
    box.ownCaption = false;
    const auto [drawn, misplaced] = captionPixels();
    EXPECT_GT (drawn, 0);
    EXPECT_EQ (misplaced, 0);
}

TEST (ProgBar, CentresItsBoxAndChildren)
{
    ProgBar bar (1607, 860);
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (0, 0, 1607, 860));
    // boxX and boxY are the box's top-left in the 1607 by 860 overlay, and the bar, label and
    // cancel button are placed from it.
    EXPECT_EQ (bar.boxX, 603);
    EXPECT_EQ (bar.boxY, 410);
    EXPECT_EQ (bar.barBack->getBounds(), juce::Rectangle<int> (603, 410, 384, 24));
    EXPECT_EQ (bar.barFill->getBounds(), juce::Rectangle<int> (603, 410, 0, 24));
    EXPECT_EQ (bar.label->getBounds(), juce::Rectangle<int> (603, 450, 88, 24));
    EXPECT_EQ (bar.label->getText(), "-");
    EXPECT_EQ (bar.cancelButton->getBounds(), juce::Rectangle<int> (922, 450, 60, 24));
    EXPECT_EQ (bar.cancelButton->commandId, 999);
    EXPECT_EQ (bar.cancelButton->caption, "CANCEL");

    struct Step { int value; int held; int width; };
    // The fill is three pixels per step of a value held to 0..127: 16 gives 48, 300 is held at 127
    // and 381, and -5 at 0. The label still shows the text it was given when the value was
    // clamped.
    for (const auto& step : { Step { 16, 16, 48 }, Step { 127, 127, 381 }, Step { 300, 127, 381 }, Step { -5, 0, 0 } })
    {
        bar.setProgress (step.value, "C:" + juce::String (step.value + 1));
        EXPECT_EQ (bar.value, step.held);
        EXPECT_EQ (bar.barFill->getBounds(), juce::Rectangle<int> (603, 410, step.width, 24));
        EXPECT_LE (bar.barFill->getRight(), bar.barBack->getRight());
        EXPECT_EQ (bar.label->getText(), "C:" + juce::String (step.value + 1));
        EXPECT_EQ (bar.text, bar.label->getText());
    }

    juce::Image image (juce::Image::ARGB, 1607, 860, true);
    {
        juce::Graphics g (image);
        bar.paint (g);
    }
    // The whole overlay is dimmed with black at alpha 0x55, and the bar background is painted over
    // it.
    EXPECT_EQ (image.getPixelAt (5, 5).getARGB(), 0x55000000u);
    EXPECT_EQ (image.getPixelAt (700, 420), juce::Colour (0xff050606));
}

TEST (ProgBar, TheFillEndsSquareWhereTheEmptyPartBegins)
{
    ProgBar bar (1607, 860);
    // 63 fills 189 pixels.
    bar.setProgress (63, "C:64");
    const auto fill = bar.barFill->createComponentSnapshot (bar.barFill->getLocalBounds());
    const auto right = fill.getWidth() - 1, bottom = fill.getHeight() - 1;

    // Rounded on the left, square on the right.
    for (const auto y : { 0, bottom })
    {
        // The left corners are mostly transparent from the rounding, while the right corners stay
        // nearly opaque.
        EXPECT_LT ((int) fill.getPixelAt (0, y).getAlpha(), 128) << y;
        EXPECT_GT ((int) fill.getPixelAt (right, y).getAlpha(), 240) << y;
    }
}

TEST (RenameCnt, HoldsASixteenCharacterEditorAndTwoButtons)
{
    RenameCnt rename;
    EXPECT_EQ (rename.getBounds(), juce::Rectangle<int> (0, 0, 180, 43));
    EXPECT_EQ (rename.okButton->getBounds(), juce::Rectangle<int> (130, 26, 50, 18));
    EXPECT_EQ (rename.okButton->commandId, 1111);
    EXPECT_EQ (rename.cancelButton->getBounds(), juce::Rectangle<int> (0, 26, 50, 18));
    EXPECT_EQ (rename.cancelButton->commandId, 1113);
    rename.nameEditor->setText ("");
    // The editor keeps only the first 16 characters of the inserted text.
    rename.nameEditor->insertTextAtCaret ("A name longer than sixteen");
    EXPECT_EQ (rename.nameEditor->getText(), "A name longer th");
}
