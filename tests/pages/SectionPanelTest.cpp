/*
 * Checks the section panels of the editor page. They must hold parameters 0 to 127 once each.
 * Every visible control must copy exactly the panel background beneath it. Each caption and each
 * value text must fit its control at the smallest and the default scales. A plain press on a panel
 * must send nothing. Several tests build a whole ControlSet inside a bare holder component and
 * walk its panels or paramControls. The last test pins exact bounds after a scale change.
 */
#include "pages/EditorPanel.h"
#include "pages/SectionPanels.h"
#include "model/ParDes.h"
#include "tests/support/PageTesting.h"
#include "tests/support/WidgetTesting.h"
#include "widgets/ArialFont.h"

#include <gtest/gtest.h>

#include <set>

using namespace widgettest;

namespace
{
struct SectionPanelTest : ::testing::Test
{
    FakePlatform platform;
    MidiCntrState state { platform };
};

// The smallest, default and largest scales, used by the background test.
const float scales[] { smallestScale, 1.0f, largestScale };

// The width in which a control shows its caption, pixels at scale 1.
float captionRoom (const StsCont& c)
{
    switch (c.controlType)
    {
        // The caption shares the base width with the value box, so the box and 5 more pixels come
        // off. For example, baseWidth 80 with boxWidth 40 leaves 35.
        case StsContType::valueBox2:    return (float) (c.baseWidth - c.boxWidth - 5);
        case StsContType::switchLeft:   return (float) (c.baseWidth - 36);
        case StsContType::faceBoxSmall: return (float) c.boxWidth;
        default:                        return (float) c.baseWidth;
    }
}
} // namespace

TEST_F (SectionPanelTest, PanelsHoldEachParameterOnceAndShowAllButParameter63)
{
    juce::Component holder;
    ControlSet set (state, holder);
    std::multiset<int> params;
    for (auto& p : set.panels)
    {
        // Every panel is painted before any control is inspected, so the visibility and background
        // checks see controls as they are after a paint.
        juce::Image shot (juce::Image::ARGB, p->getWidth(), p->getHeight(), true);
        juce::Graphics g (shot);
        p->paint (g);
    }
    for (auto& p : set.panels)
        for (auto* c : p->controls)
        {
            params.insert (c->paramId);
            EXPECT_EQ (c->isVisible(), c->paramId != 63) << c->paramId;
            EXPECT_EQ (c->hasBackground && c->isOpaque(), c->paramId != 63) << c->paramId;
        }
    // The size of 128 together with a count of one for each of 0 to 127 means the ids are exactly
    // 0 to 127, with no gaps or repeats.
    ASSERT_EQ (params.size(), 128u);
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ (params.count (i), 1u) << i;
    // The LFO slot must hold the Grp_LFO type, and the sequencer panel must have its button.
    EXPECT_NE (dynamic_cast<Grp_LFO*> (set.panels[PanelTables::lfo].get()), nullptr);
    EXPECT_NE (set.panel (PanelTables::seq).seqButton, nullptr);
}

TEST_F (SectionPanelTest, OnlyACtrlOrRightClickOnTheBackgroundSendsAMessage)
{
    Grp_Amp panel (&state);
    ChangeLog log (panel, [] { return juce::String ("panel"); });
    // take() empties the log, so each press is counted alone. A plain left press must give none,
    // and a ctrl press or a right press must give exactly one.
    down (panel, 200, 30);
    EXPECT_TRUE (log.take().isEmpty());
    down (panel, 200, 30, ctrl);
    EXPECT_EQ (log.take().size(), 1);
    down (panel, 200, 30, right);
    EXPECT_EQ (log.take().size(), 1);
}

TEST_F (SectionPanelTest, EveryControlContinuesThePanelBackgroundWithoutASeam)
{
    juce::Component holder;
    ControlSet set (state, holder);
    for (auto& panel : set.panels)
        for (float s : scales)
        {
            // The panel is rescaled before it is painted, so the image and the controls'
            // background images both belong to the same scale.
            panel->setScale (s);
            juce::Image behind (juce::Image::ARGB, panel->getWidth(), panel->getHeight(), true);
            {
                juce::Graphics g (behind);
                panel->paint (g);
            }
            for (auto* c : panel->controls)
            {
                if (! c->isVisible())
                    continue;
                SCOPED_TRACE (juce::String (panel->table.className) + " " + juce::String (c->paramId) + " at " + juce::String (s));
                // The bounds must match first, or the pixel loop could read outside one of the two
                // images. An ASSERT failure here ends the whole test.
                ASSERT_EQ (c->backgroundImage.getBounds(), c->getLocalBounds());
                int differing = 0;
                for (int y = 0; y < c->getHeight(); ++y)
                    for (int x = 0; x < c->getWidth(); ++x)
                        differing += c->backgroundImage.getPixelAt (x, y) != behind.getPixelAt (c->getX() + x, c->getY() + y);
                EXPECT_EQ (differing, 0);
            }
        }
}

TEST_F (SectionPanelTest, EveryCaptionFitsItsControlAtTheSmallestAndTheDefaultScale)
{
    juce::Component holder;
    ControlSet set (state, holder);
    for (float s : { smallestScale, 1.0f })
        for (auto* c : set.paramControls)
        {
            // faceBox controls are skipped, and captionRoom covers all other types.
            if (! c->isVisible() || c->controlType == StsContType::faceBox)
                continue;
            const auto width = ArialFont::get (12.0f * s).getStringWidthFloat (c->name);
            // The text may shrink to minimumTextScale of its size. The room is truncated to whole
            // pixels after scaling, so 35 at a scale of 0.5 allows 17.
            EXPECT_LE (width * StsCont::minimumTextScale, (float) (int) (captionRoom (*c) * s))
                << c->name << " at " << s;
        }
}

TEST_F (SectionPanelTest, EveryValueTextFitsItsBoxAtTheSmallestAndTheDefaultScale)
{
    juce::Component holder;
    ControlSet set (state, holder);
    for (float s : { smallestScale, 1.0f })
        for (auto* c : set.paramControls)
        {
            const bool box = c->controlType == StsContType::valueBox || c->controlType == StsContType::valueBox2;
            if (! c->isVisible() || ! box)
                continue;
            // A valueBox uses its whole baseWidth, a valueBox2 only its boxWidth, and 11 pixels
            // come off either one.
            const int boxWidth = c->controlType == StsContType::valueBox ? c->baseWidth : c->boxWidth;
            // Every value from minValue to maxValue, both included, is rendered and measured.
            for (int v = c->minValue; v <= c->maxValue; ++v)
            {
                const auto text = ParDes::getParameterText (c->paramId, v);
                const auto width = ArialFont::get (12.0f * s).getStringWidthFloat (text);
                EXPECT_LE (width * StsCont::minimumTextScale, (float) (int) ((float) (boxWidth - 11) * s))
                    << c->paramId << " " << text << " at " << s;
            }
        }
}

TEST_F (SectionPanelTest, TitlesScaleWithThePanel)
{
    Grp_Amp panel (&state);
    panel.setScale (0.6f);
    // Exact bounds at scale 0.6 for the panel, its envelope and its first control.
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (435, 237, 151, 132));
    EXPECT_EQ (panel.envelope->getBounds(), juce::Rectangle<int> (10, 51, 130, 39));
    EXPECT_EQ (panel.controls[0]->getBounds(), juce::Rectangle<int> (6, 14, 30, 34));

    Grp_Seq seq (&state);
    seq.setScale (0.5f);
    // At scale 0.5 both the sequencer button's bounds and its font height follow the scale.
    EXPECT_EQ (seq.seqButton->getBounds(), juce::Rectangle<int> (6, 4, 47, 10));
    EXPECT_EQ (seq.seqButton->fontHeight, 6.0f);
}
