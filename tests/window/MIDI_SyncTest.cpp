/*
 * Checks the MIDI_Sync latency panel against a MidiCntrState built on a FakePlatform, once for
 * each host kind chosen by the bool test parameter that sets platform.logic. Each test opens a
 * panel, which reads the state through fillFromState, and then drives it the way the UI would:
 * slider changes go through changeListenerCallback, preset picks through applyPresetChoice, and
 * the panel is painted. Results are read back from the panel's widgets and from the state's
 * userDelays, latencyDelay, latencyPreset and numbered settings. The three aliases of the fixture
 * let each suite run only for the host values it covers.
 */
#include "window/MIDI_Sync.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/WidgetTesting.h"

#include <gtest/gtest.h>

namespace
{
// A controller state in a host of either kind, with the user delays {10, 20, ... 70}.
struct LatencyPanelTest : ::testing::TestWithParam<bool>
{
    // Entry i gets 10*(i+1), so every entry holds a distinct value: entry 3 holds 40 and entry 6
    // holds 70.
    LatencyPanelTest()
    {
        // The host kind is set before the state is constructed from the platform, so the state
        // sees it from the start.
        platform.logic = GetParam();
        state = std::make_unique<MidiCntrState> (platform);
        for (size_t i = 0; i < state->userDelays.size(); ++i)
            state->userDelays[i] = 10 * (int) (i + 1);
    }

    std::unique_ptr<MIDI_Sync> openPanel()
    {
        // fillFromState loads the slider, labels and visibility, so a panel opened here shows the
        // state as it is now; later state changes need a new panel or followSampleRate.
        auto panel = std::make_unique<MIDI_Sync> (*state);
        panel->fillFromState();
        return panel;
    }

    // The slider moved to v, as a drag or an arrow step delivers it.
    static void moveSlider (MIDI_Sync& panel, int v)
    {
        // Only the value is set and the listener callback is called directly, so the panel handles
        // the change without a real slider event.
        panel.delaySlider.value = (float) v;
        panel.changeListenerCallback (&panel.delaySlider);
    }

    juce::StringArray delaysNow() const
    {
        // Each atomic entry is read with load() and turned into a string, so all seven entries can
        // be compared in one StringArray.
        juce::StringArray delays;
        for (const auto& d : state->userDelays)
            delays.add (juce::String (d.load()));
        return delays;
    }

    FakePlatform platform;
    std::unique_ptr<MidiCntrState> state;
};

using AnyHost = LatencyPanelTest;
using OtherHost = LatencyPanelTest;
using LogicHost = LatencyPanelTest;
} // namespace

TEST_P (OtherHost, OneDelayPerSampleRateEditedWhereItIsInEffect)
{
    // Rate index r maps to names[r] and to user delay r, so the slider opens at 10*(r+1): index 4
    // shows "176400 Hz" and 50.
    const char* names[] { "44100 Hz", "48000 Hz", "88200 Hz", "96000 Hz", "176400 Hz", "192000 Hz" };

    for (int rate = 0; rate < 6; ++rate)
    {
        SCOPED_TRACE (rate);
        state->sampleRateIndex = rate;
        auto panel = openPanel();
        EXPECT_EQ (panel->rateLabel.text, names[rate]);
        // Outside Logic the preset mode label stays hidden, and the slider is the only editor.
        EXPECT_FALSE (panel->modeLabel.isVisible());
        EXPECT_TRUE (panel->delaySlider.isVisible());
        EXPECT_EQ ((int) panel->delaySlider.value, 10 * (rate + 1));

        // 35+rate differs from every stored value, so the checks show exactly which entry and
        // setting the move wrote: rate 2 writes 37 to userDelays[2] and to setting 13.
        moveSlider (*panel, 35 + rate);
        EXPECT_EQ (state->userDelays[(size_t) rate].load(), 35 + rate);
        EXPECT_EQ (state->latencyDelay(), 35 + rate);
        EXPECT_EQ (state->getSetting (11 + rate), juce::String (35 + rate));
        // A slider move leaves settings 10 and 17 untouched, and the preset stays 0.
        EXPECT_EQ (state->getSetting (10), "333");
        EXPECT_EQ (state->getSetting (17), "0");
        EXPECT_EQ (state->latencyPreset.load(), 0);
    }
    // There are only six rates, so the seventh delay, held in setting 18, keeps its 70 after all
    // six edits.
    EXPECT_EQ (state->getSetting (18), "70");
}

TEST_P (OtherHost, TheSliderFollowsARateChangeWhileThePanelIsOpen)
{
    auto panel = openPanel();
    // The rate changes after the panel opened on rate 0, yet the move writes entry 3, the one now
    // in effect, and leaves entry 0 at 10.
    state->sampleRateIndex = 3;
    moveSlider (*panel, 250);

    EXPECT_EQ (panel->rateLabel.text, "96000 Hz");
    EXPECT_EQ (delaysNow(), juce::StringArray ({ "10", "20", "30", "250", "50", "60", "70" }));
    EXPECT_EQ (state->latencyDelay(), 250);

    // The display follows by itself too.
    state->sampleRateIndex = 1;
    // followSampleRate re-reads the rate without a slider move: index 1 shows 48000 Hz and its
    // delay of 20.
    panel->followSampleRate();
    EXPECT_EQ (panel->rateLabel.text, "48000 Hz");
    EXPECT_EQ ((int) panel->delaySlider.value, 20);
}

TEST_P (AnyHost, StoredDelaysOutsideTheRangeShowClampedAndStayUntilMoved)
{
    // In Logic with the user preset the panel edits the seventh delay, entry 6; in the other host
    // it edits entry 0 here.
    const size_t entry = GetParam() ? 6 : 0;
    if (GetParam())
        state->latencyPreset = MidiCntrState::userPreset;

    // Values above 1000 show as 1000 and values below 0 show as 0. The stored value stays as it is
    // until the slider moves, and then the clamped value is written back.
    for (auto [stored, shown] : { std::pair { 1500, 1000 }, std::pair { -20, 0 } })
    {
        state->userDelays[entry] = stored;
        auto panel = openPanel();
        EXPECT_EQ ((int) panel->delaySlider.value, shown);
        EXPECT_EQ (state->userDelays[entry].load(), stored);

        moveSlider (*panel, shown);
        EXPECT_EQ (state->userDelays[entry].load(), shown);
    }
}

TEST_P (LogicHost, PresetsHideTheSliderAndUserEditsOnlyItsOwnDelay)
{
    // Any preset other than user hides the slider and its label, and the mode label shows the
    // preset name instead.
    state->latencyPreset = MidiCntrState::smallPreset;
    auto panel = openPanel();
    EXPECT_TRUE (panel->modeLabel.isVisible());
    EXPECT_EQ (panel->modeLabel.text, "SMALL");
    EXPECT_FALSE (panel->delaySlider.isVisible());
    EXPECT_FALSE (panel->delayLabel.isVisible());
    // The menu item IDs match the latencyPreset values the later steps record: choosing userPreset
    // logs 400, and largePreset stores 403.
    EXPECT_EQ (widgettest::menuItems (MIDI_Sync::buildPresetMenu()),
               juce::StringArray ({ "400 USER", "401 SMALL", "402 MEDIUM", "403 LARGE" }));

    widgettest::ChangeLog log (*panel, [&] { return juce::String (panel->mode); });
    // ID 0 is what a dismissed menu gives; it must send no change message and leave the preset as
    // it was.
    panel->applyPresetChoice (0);   // dismissed
    EXPECT_EQ (log.take(), juce::StringArray());
    EXPECT_EQ (state->latencyPreset.load(), MidiCntrState::smallPreset);

    // Switching to user shows the slider again; setting 17 records the preset ID, and both setting
    // 18 and the slider read 0.
    panel->applyPresetChoice (MidiCntrState::userPreset);
    EXPECT_EQ (log.take(), juce::StringArray ("400"));
    EXPECT_TRUE (panel->delaySlider.isVisible());
    EXPECT_EQ (panel->modeLabel.text, "USER");
    EXPECT_EQ ((int) panel->delaySlider.value, 0);
    EXPECT_EQ (state->latencyPreset.load(), MidiCntrState::userPreset);
    EXPECT_EQ (state->getSetting (17), "400");
    EXPECT_EQ (state->getSetting (18), "0");

    // In Logic's user mode the slider writes only the seventh entry, and latencyDelay follows it;
    // entries 0 to 5 keep their values.
    moveSlider (*panel, 120);
    EXPECT_EQ (delaysNow(), juce::StringArray ({ "10", "20", "30", "40", "50", "60", "120" }));
    EXPECT_EQ (state->latencyDelay(), 120);

    // Leaving user mode hides the slider again but keeps the edited seventh delay at 120.
    panel->applyPresetChoice (MidiCntrState::largePreset);
    EXPECT_EQ (panel->modeLabel.text, "LARGE");
    EXPECT_FALSE (panel->delaySlider.isVisible());
    EXPECT_EQ (state->getSetting (17), "403");
    EXPECT_EQ (state->userDelays[6].load(), 120);
}

TEST_P (AnyHost, TheBufferRangeCaptionShowsOnlyInLogic)
{
    auto panel = openPanel();
    panel->setBounds (0, 0, 300, 80);
    // A cleared ARGB image starts fully transparent, so any nonzero alpha inside the probed region
    // means paint drew there.
    juce::Image image (juce::Image::ARGB, 300, 80, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        panel->paint (g);
    }
    bool drawn = false;
    // The probed region spans x 145 to 209 and y 30 to 43 of the 300 by 80 panel.
    for (int y = 30; y < 44; ++y)
        for (int x = 145; x < 210; ++x)
            drawn = drawn || image.getPixelAt (x, y).getAlpha() != 0;
    EXPECT_EQ (drawn, GetParam());
}

// OtherHost runs only with false and LogicHost only with true; AnyHost runs each of its tests in
// both hosts.
INSTANTIATE_TEST_SUITE_P (NotLogic, OtherHost, ::testing::Values (false));
INSTANTIATE_TEST_SUITE_P (Logic, LogicHost, ::testing::Values (true));
INSTANTIATE_TEST_SUITE_P (BothHosts, AnyHost, ::testing::Values (false, true));
