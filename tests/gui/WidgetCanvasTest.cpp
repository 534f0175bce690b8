/*
 * Builds one window-sized canvas with every custom widget placed on it, opens the canvas as a real
 * desktop window and photographs it. The Canvas constructor gives each widget a fixed position and
 * sample content. Several members take the MidiCntrState from the constructor, and the resources
 * reference keeps using it afterwards, so the state must outlive the canvas. The test then checks
 * that enough of the snapshot differs from the background colour. It also saves the snapshot as a
 * PNG and reads it back.
 */
#include "core/MidiCntrState.h"
#include "widgets/Check_But.h"
#include "widgets/Envel.h"
#include "widgets/KeyBrd.h"
#include "widgets/LCD_Comp.h"
#include "widgets/ProgBar.h"
#include "widgets/RateSlider.h"
#include "widgets/RenameCnt.h"
#include "widgets/StsBut.h"
#include "widgets/StsCont.h"
#include "widgets/StsGrid.h"
#include "widgets/StsLabel.h"
#include "widgets/SwitchLED.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WidgetTesting.h"

#include <gtest/gtest.h>

namespace
{
// Every widget on one canvas of the editor's standard size, in a real window.
class Canvas final : public juce::Component
{
public:
    // The grid, the keyboard and the resources reference are all bound to the state passed in
    // here.
    explicit Canvas (MidiCntrState& state) : resources (state.resources), grid (state), keyboard (state)
    {
        setSize (1607, 860);
        // boxW goes to each control's setup call, and value is the control's starting value, which
        // is also used as its text.
        struct Control { int type; const char* name; int x, y, w, h, boxW, value; };
        const Control controls[] = {
            { StsContType::knob, "Cutoff", 30, 60, 51, 58, 77, 90 },
            { StsContType::knob, "Resonance", 90, 60, 51, 58, 77, 20 },
            { StsContType::valueBox, "LFO Shape", 160, 60, 102, 32, 77, 3 },
            { StsContType::valueBox2, "OSC Slop", 280, 60, 102, 32, 24, 2 },
            { StsContType::switchLeft, "Sync", 30, 140, 128, 32, 77, 1 },
            { StsContType::switchCentred, "4 Pole", 170, 140, 62, 32, 77, 0 },
            { StsContType::faceBox, "Shape", 250, 140, 62, 62, 77, 12 },
            { StsContType::faceBoxSmall, "Key Off/Xpose", 330, 140, 80, 32, 77, 40 },
        };
        // Every control shares this one background strip.
        auto strip = state.resources.makeBackgroundImageB (128, 62);
        for (const auto& c : controls)
        {
            auto* control = conts.add (new StsCont());
            control->setup (0, c.name, 0, 127, c.type, 66, c.boxW);
            control->layoutBounds = { (float) c.x, (float) c.y, (float) c.w, (float) c.h };
            control->baseWidth = c.w;
            control->baseHeight = c.h;
            control->setBounds (c.x, c.y, c.w, c.h);
            control->setBackground (strip);
            // Only the face-box control is given the state's wave bank.
            if (c.type == StsContType::faceBox)
                control->waveBank = state.waveBank.get();
            control->setValue (c.value, juce::String (c.value));
            addAndMakeVisible (control);
        }

        // Six buttons, 80 px wide and 90 px apart, go at x = 450, 540, ... 900, leaving a 10 px
        // gap between neighbours.
        int x = 450;
        for (int type : { StsButType::plain, StsButType::imageButton, StsButType::smallImageButton,
                          StsButType::textButtonLine, StsButType::textButton, StsButType::dialogButton })
        {
            auto* b = buttons.add (new StsBut ("BANK", 99, type));
            b->setup (x, 30, 80, 18, true);
            addAndMakeVisible (b);
            x += 90;
        }

        envelope.setBounds (450, 80, 218, 65);
        addAndMakeVisible (envelope);
        lcd.setTopLeftPosition (700, 80);
        lcd.setProgram (1, 9, 0, "Fat Bass", "Bass");
        addAndMakeVisible (lcd);
        label.setBounds (900, 80, 160, 20);
        // With ownCaption off below, the canvas's own paint draws the tick box's caption.
        label.labelMode = 2;
        label.text = "SYN:  VIRODUV DSK ON-LINE";
        label.fontHeight = 12.0f;
        label.textColour = juce::Colours::white;
        label.fillColour = juce::Colour (0xff101828);
        label.borderColour = juce::Colour (0xff5070a0);
        addAndMakeVisible (label);
        led.setBounds (900, 110, 100, 15);
        led.switchedOn = true;
        addAndMakeVisible (led);
        check.setTopLeftPosition (900, 140);
        check.ticked = true;
        check.caption = "Clock ON/OFF";
        check.captionColour = juce::Colours::white;
        check.ownCaption = false;
        addAndMakeVisible (check);
        slider.setTopLeftPosition (1100, 80);
        slider.value = 250.0f;
        addAndMakeVisible (slider);
        rename.setTopLeftPosition (1100, 120);
        rename.nameEditor->setText ("Fat Bass");
        addAndMakeVisible (rename);

        widgettest::styleLikeBankPage (grid);
        grid.setBounds (1320, 30, 246, 338);
        grid.fillProgramList (0, 0);
        grid.selectedRow = 2;
        addAndMakeVisible (grid);

        // The progress bar sits inside a plain holder component sized to the bar's 420 by 110.
        progressHolder.setBounds (450, 220, 420, 110);
        progress = std::make_unique<ProgBar> (420, 110);
        progress->label->setText ("A:064", juce::dontSendNotification);
        // The fill is set to 3 * 63 = 189 px wide, so the bar shows as partly filled.
        progress->barFill->setSize (3 * 63, 24);
        progressHolder.addAndMakeVisible (*progress);
        addAndMakeVisible (progressHolder);

        addAndMakeVisible (keyboard);
        keyboard.setScale (1.0f);
    }

    // The fill colour is the same one the test treats as background when it counts coloured
    // pixels.
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff00002f));
        resources.paintGroupBackgroundB (g, 420, 200, 1.0f);
        check.paintCaption (g);
    }

    // A reference into the state, so it dangles if the state is destroyed first.
    StsResor& resources;
    juce::OwnedArray<StsCont> conts;
    juce::OwnedArray<StsBut> buttons;
    Envel envelope;
    LCD_Comp lcd;
    StsLabel label;
    SwitchLED led;
    Check_But check;
    RateSlider slider;
    RenameCnt rename;
    StsGrid grid;
    juce::Component progressHolder;
    std::unique_ptr<ProgBar> progress;
    KeyBrd keyboard;
};
} // namespace

TEST (WidgetCanvas, ShowsEveryWidgetInAWindowAndSavesAScreenshot)
{
    FakePlatform platform;
    MidiCntrState state { platform };
    Canvas canvas (state);
    canvas.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    canvas.setVisible (true);
    // Gives the window's peer time to appear and paint before the snapshot is taken.
    pumpMessages (300);
    ASSERT_NE (canvas.getPeer(), nullptr);

    const auto shot = canvas.createComponentSnapshot (canvas.getLocalBounds());
    EXPECT_EQ (shot.getBounds(), juce::Rectangle<int> (0, 0, 1607, 860));
    int coloured = 0;
    // Sampling every 7th pixel in both directions gives 230 columns by 123 rows, or 28290 samples.
    // More than 5000 of them, about 18%, must differ from the background.
    for (int y = 0; y < shot.getHeight(); y += 7)
        for (int x = 0; x < shot.getWidth(); x += 7)
            coloured += shot.getPixelAt (x, y) != juce::Colour (0xff00002f) ? 1 : 0;
    EXPECT_GT (coloured, 5000);

    const juce::File folder (VORLAN_ARTIFACT_DIR);
    saveScreenshot (shot, folder, "widgets.png");
    // Reading the file back checks that what was saved decodes as an image of the same size.
    const auto reread = juce::ImageFileFormat::loadFrom (folder.getChildFile ("widgets.png"));
    EXPECT_EQ (reread.getBounds(), shot.getBounds());
    canvas.removeFromDesktop();
}
