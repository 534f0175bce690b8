/*
 * Tests how ParDes turns parameter types and global indices into display text, for which it falls
 * back to the plain number. Beyond text, it checks the popup-menu look-and-feel factory and the
 * value menus, including how a chosen menu result maps back to a value.
 */
#include "model/ParDes.h"

#include <gtest/gtest.h>

TEST (ParDes, ParameterTexts)
{
    struct Case { int type; int value; const char* text; };
    // Note types such as 0 map 0 to "C-2" and 60 to "C3". For type 10, values 0 to 95 read as R-1
    // to R-96 and values from 96 read as U-1 upwards. For type 84, values below 100 are "OUT" and
    // values from 100 read as IN with 100 subtracted, so 255 gives "155 IN". For type 55, 1 to 36
    // give −36 to −1, 37 gives "----" and 38 to 73 give 1 to 36. For type 64, 101 gives "F2", 199
    // gives "F100" and 200 gives "OFF". Values outside each table give their number.
    const Case cases[] {
        { 567, 50, "50" }, { 128, 50, "50" }, { 1000, 50, "50" }, { -1, 50, "50" }, { 567, -3, "-3" },
        { 0, 60, "C3" }, { 0, 127, "G8" }, { 0, 128, "128" }, { 0, 0, "C-2" }, { 4, 11, "B-2" },
        { 8, 24, "C0" }, { 12, -1, "-1" },
        { 1, 50, "0" }, { 1, 100, "50" }, { 1, 0, "-50" }, { 17, 0, "-99" }, { 126, 198, "99" },
        { 2, 0, "Saw" }, { 2, 1, "TRI" }, { 6, 2, "MIX" }, { 2, 102, "P-99" }, { 2, -1, "P--4" },
        { 10, 95, "R-96" }, { 10, 96, "U-1" }, { 14, 127, "U-32" }, { 10, 0, "R-1" },
        { 30, 0, "L<<>>R" }, { 30, 6, "R<<>>L" }, { 30, 7, "7" },
        { 34, 0, "OFF" }, { 65, 1, "ON" }, { 34, 2, "2" },
        { 35, 150, "150" }, { 35, 152, "s16" }, { 99, 160, "s16" }, { 101, 166, "st6" }, { 35, 167, "167" },
        { 40, 154, "seq/4" }, { 40, 161, "161" }, { 108, 151, "Seq/32" },
        { 41, 3, "Square" }, { 109, 5, "5" },
        { 42, 100, "100" }, { 42, 101, "s101" }, { 110, 200, "s200" },
        { 43, 68, "Distortion" }, { 43, 69, "69" }, { 127, 0, "- - - - -" },
        { 54, 13, "MIDI Sq SP" }, { 54, 14, "14" },
        { 55, 0, "No MIDI" }, { 55, 1, "-36" }, { 55, 36, "-1" }, { 55, 37, "----" }, { 55, 38, "1" },
        { 55, 73, "36" }, { 55, 74, "74" }, { 55, -2, "-2" },
        { 56, 75, "MIDI Foot Cntr" }, { 56, 76, "76" }, { 59, 69, "Seq Clk Mulitipl" },
        { 62, 3, "Split" }, { 62, 4, "4" },
        { 64, 100, "100" }, { 64, 101, "F2" }, { 68, 150, "F51" }, { 64, 199, "F100" },
        { 64, 200, "OFF" }, { 64, 201, "201" },
        { 66, 30, "30 BPM" }, { 66, 0, "0 BPM" },
        { 67, 0, "1/2n" }, { 67, 12, "64nt" }, { 67, 13, "13" },
        { 71, 23, "Uni 2 Last RT" }, { 71, 24, "24" },
        { 74, 0, "OFF" }, { 78, 4, "Seq 4" }, { 74, 5, "5" },
        { 80, 1, "4 P" }, { 88, 0, "Expon" }, { 88, 1, "Linear" },
        { 84, 99, "99 OUT" }, { 84, 100, "0 IN" }, { 84, -1, "-1 OUT" }, { 103, 199, "99 IN" },
        { 103, 255, "155 IN" }, { 103, 480, "380 IN" },
        { 85, 24, "Osc 4" }, { 85, 25, "25" }, { 96, 14, "MIDI-Pitch Bend" },
        { 3, 77, "77" }, { 113, 5, "5" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.type) + " " + juce::String (c.value));
        EXPECT_EQ (ParDes::getParameterText (c.type, c.value), c.text);
    }
}

TEST (ParDes, EveryTypeAndValueGivesAText)
{
    // Sweeps types and values a little past every range on both sides. No combination may give
    // empty text.
    for (int type = -2; type < 130; ++type)
        for (int value = -2; value < 260; ++value)
            ASSERT_TRUE (ParDes::getParameterText (type, value).isNotEmpty()) << type << " " << value;
}

TEST (ParDes, GlobalTexts)
{
    struct Case { int index; int value; const char* text; };
    // Index 3 subtracts 36 and index 11 subtracts 50, so 36 gives "0" and 49 gives "-1". For index
    // 14, 0 means all channels and n means channel n.
    const Case cases[] {
        { 3, 36, "0" }, { 3, 0, "-36" }, { 3, 72, "36" }, { 11, 49, "-1" }, { 11, 100, "50" },
        { 4, 250, "250 BPM" }, { 10, 24, "24 dB" }, { 2, 100, "100" },
        { 5, 0, "1/2n" }, { 5, 12, "64nt" }, { 5, 13, "13" },
        { 14, 0, "All Channels" }, { 14, 16, "Channel 16" }, { 14, 1, "Channel 1" },
        { 9, 2, "MIDI Note Echoed" }, { 9, 3, "3" }, { 7, 6, "MIDI Clk In - No Start/Stop" }, { 7, 7, "7" },
        { 6, 1, "ON" }, { 8, 1, "ON" }, { 6, 0, "OFF" }, { 6, 2, "2" }, { 8, 2, "2" },
        { 0, 5, "5" }, { 12, 5, "5" }, { 99, 5, "5" }, { -1, 5, "5" }, { 13, -4, "-4" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.index) + " " + juce::String (c.value));
        EXPECT_EQ (ParDes::getGlobalText (c.index, c.value), c.text);
    }
}

TEST (ParDes, MenuLookAndFeelSetsExactlyTheFiveMenuColours)
{
    const auto first = ParDes::createMenuLookAndFeel();
    const auto second = ParDes::createMenuLookAndFeel();
    // Each call builds a separate instance.
    ASSERT_NE (first.get(), second.get());

    // A default LookAndFeel_V2 serves as the reference for colours the menu look-and-feel does not
    // set.
    const juce::LookAndFeel_V2 plain;
    struct Case { int id; juce::uint32 argb; };
    const Case cases[] {
        { juce::PopupMenu::backgroundColourId, 0xff000000 }, { juce::PopupMenu::textColourId, 0xffffffff },
        { juce::PopupMenu::headerTextColourId, 0xffffffff }, { juce::PopupMenu::highlightedBackgroundColourId, 0xff808080 },
        { juce::PopupMenu::highlightedTextColourId, 0xffffffff },
    };

    for (const auto& c : cases)
        EXPECT_EQ (first->findColour (c.id).getARGB(), c.argb) << c.id;

    // A colour outside the five menu ones must match the default, which shows nothing else was
    // changed.
    EXPECT_EQ (first->findColour (juce::TextButton::buttonColourId), plain.findColour (juce::TextButton::buttonColourId));
}

TEST (ParDes, ValueMenuListsEveryValueFromZero)
{
    struct Case { int paramId; int maxValue; int items; const char* first; const char* last; };
    const Case cases[] {
        { 41, 4, 5, "Triangle", "Random" },
        { 56, 75, 76, "- - - - -", "MIDI Foot Cntr" },
        { 66, 250, 251, "0 BPM", "250 BPM" },   // from 0, whatever the control's minimum
        { 66, -1, 0, "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.paramId);
        const auto menu = ParDes::buildValueMenu (c.paramId, c.maxValue);
        juce::StringArray texts;
        int expectedId = 1;

        // Walks the items in order, requiring consecutive IDs from 1 that are all enabled and
        // unticked.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            EXPECT_EQ (item.itemID, expectedId++);
            EXPECT_TRUE (item.isEnabled);
            EXPECT_FALSE (item.isTicked);
            texts.add (item.text);
        }

        ASSERT_EQ (texts.size(), c.items);
        if (c.items > 0)
        {
            EXPECT_EQ (texts[0], c.first);
            EXPECT_EQ (texts[c.items - 1], c.last);
        }
    }

    EXPECT_EQ (ParDes::valueOfMenuResult (4), 3);   // "Square" of an LFO shape
    EXPECT_EQ (ParDes::valueOfMenuResult (1), 0);
    EXPECT_EQ (ParDes::valueOfMenuResult (0), -1);  // dismissed
}
