/*
 * Tests the keyboard drawer KeyBrd against a fake platform with one MIDI output. It covers layout
 * at scale 1, key geometry and hit testing, the messages that keys, wheels and sliders send, and
 * how the drawer snaps when released. The fixture opens device 0 on the MidiCntrState before the
 * drawer exists, so every outgoing message lands on output "id1", which toSynth drains; forHost
 * reads the state's host buffer under its lock. Tests drive widgets with the mouse helpers or call
 * noteOn and noteOff on a key directly. Several tests destroy the drawer to check that held notes
 * and wheels are let go.
 */
#include "widgets/KeyBrd.h"
#include "core/MidiCntrState.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WidgetTesting.h"

#include <gtest/gtest.h>

#include <typeinfo>

using namespace widgettest;

namespace
{
using Bytes = std::vector<int>;

struct KeyboardTest : ::testing::Test
{
    // Member initialisers run before this body, so the drawer already exists, built on the state,
    // when it is added to the parent here.
    KeyboardTest()
    {
        platform.midi.addDevices (1);
        state.portControl->updateDeviceList (false);
        state.openMidiDevice (false, 0);
        parent.setSize (1607, 860);
        parent.addAndMakeVisible (*drawer);
        drawer->setScale (1.0f);
    }

    FakePlatform platform;
    MidiCntrState state { platform };
    juce::Component parent;
    // Declared after the state and platform, so it is destroyed before them. Its destruction sends
    // messages that the output must still be there to take.
    std::unique_ptr<KeyBrd> drawer = std::make_unique<KeyBrd> (state);
    KeyOverlay& overlay = *drawer->keyPad->overlay;
    PianoKey& key (int i) { return *drawer->keyPad->keys[i]; }

    // Returns the messages sent to the synth since the previous call. Tests also call it only to
    // discard what came before.
    std::vector<Bytes> toSynth()
    {
        std::vector<Bytes> messages;
        for (auto& sent : platform.midi.output ("id1")->take())
            messages.push_back (Bytes (sent.bytes.begin(), sent.bytes.end()));
        return messages;
    }

    // Reads the host buffer without emptying it, holding stateLock while it iterates.
    std::vector<Bytes> forHost()
    {
        std::vector<Bytes> messages;
        const StateLock::ScopedLockType sl (state.stateLock);
        for (const auto metadata : state.hostMidiBuffer)
            messages.push_back (Bytes (metadata.data, metadata.data + metadata.numBytes));
        return messages;
    }
};
} // namespace

TEST_F (KeyboardTest, DrawerLaysOutItsChildrenAtScaleOne)
{
    // At rest the drawer's top sits at 686 in the 860-high parent.
    EXPECT_EQ (drawer->getBounds(), juce::Rectangle<int> (0, 686, 1607, 172));
    EXPECT_EQ (drawer->octaveStrip->getBounds(), juce::Rectangle<int> (35, 28, 188, 11));
    EXPECT_EQ (drawer->pitchWheel->getBounds(), juce::Rectangle<int> (100, 46, 31, 112));
    EXPECT_EQ (drawer->modWheel->getBounds(), juce::Rectangle<int> (160, 46, 31, 112));
    EXPECT_EQ (drawer->velocitySlider->getBounds(), juce::Rectangle<int> (35, 38, 70, 120));
    EXPECT_EQ (drawer->keyPad->getBounds(), juce::Rectangle<int> (242, 20, 1375, 151));
    EXPECT_EQ (drawer->keyPad->overlay->getBounds(), juce::Rectangle<int> (0, 0, 1375, 152));
    EXPECT_EQ (drawer->keyPad->keys.size(), 94);
    EXPECT_EQ (drawer->octaveStrip->selectedNote, 36);
    EXPECT_EQ (drawer->velocitySlider->value, 100);
}

TEST_F (KeyboardTest, FirstOctaveKeysAndTheirHitEdges)
{
    struct Case { int index; int left, right; float hitLeft; };
    // White keys are 25 wide and black keys 16. A white key right of a black key only hits from
    // two pixels past the black key's right edge: key 1 ends at 31, so key 2 hits from 33.
    const Case cases[] = {
        { 0, 0, 25, 0 }, { 1, 15, 31, 15 }, { 2, 25, 50, 33 }, { 3, 44, 60, 44 }, { 4, 50, 75, 62 },
        { 5, 75, 100, 75 }, { 6, 90, 106, 90 }, { 7, 100, 125, 108 }, { 8, 116, 132, 116 },
        { 9, 125, 150, 134 }, { 10, 142, 158, 142 }, { 11, 150, 175, 160 }, { 12, 175, 200, 175 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (key (c.index).getX(), c.left) << c.index;
        EXPECT_EQ (key (c.index).getRight(), c.right) << c.index;
        EXPECT_EQ (key (c.index).hitLeft, c.hitLeft) << c.index;
    }
}

TEST_F (KeyboardTest, OverlayFindsTheKeyInBothZones)
{
    struct Case { int x, y; int key; };
    // In the upper zone the key is the last one whose hitLeft is at or before x, so x 32 still
    // finds black key 1 and -1 gives key 0. The lower zone uses white key bounds only, so -1 finds
    // no key and x 20 finds key 0 beneath key 1.
    const Case cases[] = {
        { 20, 50, 1 }, { 32, 50, 1 }, { 33, 50, 2 }, { 14, 50, 0 }, { -1, 50, 0 },   // upper zone
        { 20, 120, 0 }, { 30, 120, 2 }, { 175, 120, 12 }, { -1, 120, -1 },             // lower zone
        { 1374, 120, 93 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (overlay.keyAt (c.x, c.y), c.key) << c.x << "," << c.y;
}

TEST_F (KeyboardTest, KeysPlayTheirNotesOnTheDeviceChannel)
{
    struct Case { int channel; int keyIndex; int y; int velocity; std::vector<Bytes> on, off; };
    // Status bytes follow MIDI: 0x90 or 0x80 plus channel minus one, so channel 16 gives 0x9f.
    // Channel 0 is sent as channel 1, and 17 sends nothing. Key 92 also sends nothing, since its
    // note 36 + 92 = 128 is past 127. Some velocities come from where the key is pressed: y 100 on
    // key 0 gives 60, and y 120 on black key 1 gives 127, while y 10 keeps keyboardVelocity.
    const Case cases[] = {
        { 1, 0, 10, 100, { { 0x90, 36, 100 } }, { { 0x80, 36, 0 } } },
        { 16, 0, 10, 100, { { 0x9f, 36, 100 } }, { { 0x8f, 36, 0 } } },
        { 0, 0, 10, 100, { { 0x90, 36, 100 } }, { { 0x80, 36, 0 } } },
        { 17, 0, 10, 100, {}, {} },
        { 1, 92, 10, 100, {}, {} },                                   // note 128
        { 1, 0, 100, 5, { { 0x90, 36, 60 } }, { { 0x80, 36, 0 } } },  // velocity from the height
        { 1, 1, 50, 3, { { 0x90, 37, 63 } }, { { 0x80, 37, 0 } } },
        { 1, 0, 10, 5, { { 0x90, 36, 5 } }, { { 0x80, 36, 0 } } },
        { 1, 1, 120, 5, { { 0x90, 37, 127 } }, { { 0x80, 37, 0 } } },
        { 1, 0, 153, 5, {}, {} },                                     // below the key
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.channel) + " key " + juce::String (c.keyIndex) + " y " + juce::String (c.y));
        state.deviceChannel = c.channel;
        state.keyboardVelocity = c.velocity;
        key (c.keyIndex).noteOn (c.y);
        EXPECT_EQ (toSynth(), c.on);
        key (c.keyIndex).noteOff();
        EXPECT_EQ (toSynth(), c.off);
    }
    // Keys played this way reach the synth only, never the host buffer.
    EXPECT_TRUE (forHost().empty());
}

TEST_F (KeyboardTest, DraggingAcrossKeysPlaysEachInTurn)
{
    const int x40 = key (40).getX() + 5, x41 = key (41).getX() + 5;   // E and F: white keys side by side
    // Key index plus the base note 36 gives notes 76 and 77. The repeated drags at one spot add no
    // messages.
    const std::vector<Bytes> expected { { 0x90, 76, 100 }, { 0x80, 76, 0 }, { 0x90, 77, 100 }, { 0x80, 77, 0 } };

    // The same gesture twice: the first must leave nothing held that silences the second.
    for (int gesture = 0; gesture < 2; ++gesture)
    {
        down (overlay, x40, 120);
        drag (overlay, x40, 120);
        drag (overlay, x41, 120);
        drag (overlay, x41, 120);
        up (overlay, x41, 120);
        EXPECT_EQ (toSynth(), expected) << gesture;
    }
}

TEST_F (KeyboardTest, APressHoldsNoKeySoAFirstDragElsewherePlaysBoth)
{
    const int x43 = key (43).getX() + 5, x45 = key (45).getX() + 5;
    // Pressing key 43 and dragging straight to key 45 sounds both notes, and the release ends them
    // in the order they began.
    down (overlay, x43, 120);
    drag (overlay, x45, 120);
    up (overlay, x45, 120);
    const std::vector<Bytes> both { { 0x90, 79, 100 }, { 0x90, 81, 100 }, { 0x80, 79, 0 }, { 0x80, 81, 0 } };
    EXPECT_EQ (toSynth(), both);
}

TEST_F (KeyboardTest, KeyLightsAfterItsTimerEvenWithTheOutputClosed)
{
    // Channel 20 is out of range, so noteOn sends nothing but still marks the key as sounding.
    state.deviceChannel = 20;
    key (0).noteOn (10);
    EXPECT_TRUE (key (0).sounding);
    EXPECT_FALSE (key (0).paintedDown);
    juce::Image image (juce::Image::ARGB, 25, 152, true);
    juce::Graphics g (image);
    // paintedDown only turns true when paint runs, not at noteOn.
    key (0).paint (g);
    EXPECT_TRUE (key (0).paintedDown);
    key (0).noteOff();
    EXPECT_FALSE (key (0).sounding);
    EXPECT_TRUE (toSynth().empty());
}

TEST_F (KeyboardTest, AKeyHeldWhenTheDrawerGoesAwayIsReleased)
{
    // x 5 at y 120 is in key 0's lower zone, note 36. The toSynth call below discards its note-on.
    down (overlay, 5, 120);
    toSynth();
    // Destroying the drawer sends the note-off for the key still held.
    drawer.reset();
    const std::vector<Bytes> expected { { 0x80, 36, 0 } };
    EXPECT_EQ (toSynth(), expected);
}

TEST_F (KeyboardTest, ANoteOffUsesTheNoteAndChannelOfItsNoteOn)
{
    state.deviceChannel = 3;
    key (0).noteOn (10);
    // The octave and channel change between on and off, yet the off repeats note 36 on channel 3.
    state.keyboardOctave = 5;
    state.deviceChannel = 9;
    key (0).noteOff();
    const std::vector<Bytes> expected { { 0x92, 36, 100 }, { 0x82, 36, 0 } };
    EXPECT_EQ (toSynth(), expected);

    // With octave 5, key 1 is note 61 on channel 9. The note-off sent when the drawer goes keeps
    // both, even though the channel is now out of range.
    key (1).noteOn (10);
    state.keyboardOctave = 1;
    state.deviceChannel = 20;   // no channel at all by the time the drawer goes
    toSynth();
    drawer.reset();
    EXPECT_EQ (toSynth(), (std::vector<Bytes> { { 0x88, 61, 0 } }));
}

TEST_F (KeyboardTest, WheelsHeldWhenTheDrawerGoesAwaySendTheirRestValues)
{
    // Dragging up 50 pixels bends the pitch. The pitch wheel is still held when the drawer goes,
    // so only it is returned to centre, 0x40 in the high byte.
    down (*drawer->pitchWheel, 10, 80);
    drag (*drawer->pitchWheel, 10, 30);
    down (*drawer->modWheel, 10, 80);
    drag (*drawer->modWheel, 10, 40);
    up (*drawer->modWheel, 10, 40);   // let go: stays where the user left it
    toSynth();
    drawer.reset();
    EXPECT_EQ (toSynth(), (std::vector<Bytes> { { 0xe0, 0, 0x40 } }));

    // A fresh drawer, not added to the parent; only its mod wheel is used.
    drawer = std::make_unique<KeyBrd> (state);
    down (*drawer->modWheel, 10, 80);
    drag (*drawer->modWheel, 10, 40);
    toSynth();
    drawer.reset();
    // A mod wheel still held when the drawer goes sends controller 1 at 0.
    EXPECT_EQ (toSynth(), (std::vector<Bytes> { { 0xb0, 1, 0 } }));
}

TEST_F (KeyboardTest, DrawerSnapsToRestOrRaisedWhenReleased)
{
    struct Case { int releasedTop; int finalTop; };
    // Tops above 600 snap back to rest at 686, and tops from 449 to 600 snap to 534. Tops of 448
    // or less stay where dropped but no higher than 28, as 10 ends at 28. A top of 900, below
    // rest, ends at rest.
    const Case cases[] = { { 601, 686 }, { 600, 534 }, { 449, 534 }, { 448, 448 }, { 10, 28 }, { 900, 686 } };
    for (const auto& c : cases)
    {
        // setScale puts the drawer back at rest, so each case starts from 686 even after one that
        // ended at 534.
        drawer->setScale (1.0f);
        int changes = 0;
        ChangeLog log (*drawer, [&] { return juce::String (++changes); });
        down (*drawer, 500, 5);
        EXPECT_TRUE (drawer->dragging);
        // A drag of releasedTop - 686 moves the top from 686 to releasedTop.
        drag (*drawer, 500, 5 + c.releasedTop - 686);
        up (*drawer, 500, 5);
        EXPECT_EQ (drawer->getY(), c.finalTop) << c.releasedTop;
        // Each release reports exactly one change.
        EXPECT_EQ (log.take().size(), 1);
    }

    drawer->setScale (1.0f);
    ChangeLog log (*drawer, [] { return juce::String ("released"); });
    down (*drawer, 500, 30);   // below the handle: no drag, but the release still snaps and reports
    EXPECT_FALSE (drawer->dragging);
    up (*drawer, 500, 30);
    EXPECT_EQ (drawer->getY(), 686);
    EXPECT_EQ (log.take(), juce::StringArray ("released"));
}

TEST_F (KeyboardTest, OctaveStripPicksTheOctaveUnderTheMouse)
{
    auto& strip = *drawer->octaveStrip;
    struct Case { int x; int note; };
    // A press outside the 188-pixel strip changes nothing: -1 and 189 leave the 72 chosen at x
    // 188.
    const Case cases[] = { { 10, 0 }, { 100, 60 }, { 188, 72 }, { -1, 72 }, { 189, 72 }, { 40, 12 } };
    for (const auto& c : cases)
    {
        down (strip, c.x, 5);
        EXPECT_EQ (strip.selectedNote, c.note) << c.x;
        EXPECT_EQ (state.keyboardOctave, c.note / 12) << c.x;
    }
    strip.selectedNote = 36;
    juce::Image image (juce::Image::ARGB, 188, 12, true), plain (juce::Image::ARGB, 188, 12, true);
    {
        juce::Graphics g (image);
        strip.paint (g);
        juce::Graphics p (plain);
        // The plain copy is the strip picture scaled from 269 by 18 to the strip's 188 by 12. Any
        // pixel that differs from it was dimmed by paint.
        p.drawImage (strip.stripImage, 0, 0, 188, 12, 0, 0, 269, 18);
    }
    auto dimmed = [&] (int x) { return image.getPixelAt (x, 6) != plain.getPixelAt (x, 6); };
    EXPECT_TRUE (dimmed (51));    // the left veil is 52 pixels wide
    EXPECT_FALSE (dimmed (53));
    EXPECT_FALSE (dimmed (187));  // the right veil starts at 191, beyond the strip
}

TEST_F (KeyboardTest, VelocitySliderFollowsTheDrag)
{
    auto& slider = *drawer->velocitySlider;
    struct Case { int y; int velocity; };
    // Velocity is 127 minus the drag's y, held to 0..127: y 27 gives 100 and y 119 gives 8.
    const Case cases[] = { { 27, 100 }, { 200, 0 }, { -5, 127 }, { 119, 8 } };
    down (slider, 5, 20);
    for (const auto& c : cases)
    {
        drag (slider, 5, c.y);
        EXPECT_EQ (slider.value, c.velocity) << c.y;
        EXPECT_EQ (state.keyboardVelocity, c.velocity) << c.y;
    }
    // A press at x 40 starts no drag, so the move to y 100, which would give 27, leaves the value
    // at 8.
    down (slider, 40, 20);
    drag (slider, 40, 100);
    EXPECT_EQ (slider.value, 8);
}

TEST_F (KeyboardTest, ModulationWheelSendsControllerOneToTheSynthOnly)
{
    auto& wheel = *drawer->modWheel;
    down (wheel, 10, 80);
    // Ten pixels up sets the value to 10, shown by frame 2, and controller 1 goes to the synth.
    drag (wheel, 10, 70);
    EXPECT_EQ (wheel.value, 10.0f);
    EXPECT_EQ (wheel.frameIndex, 2);
    const std::vector<Bytes> expected { { 0xb0, 1, 10 } };
    EXPECT_EQ (toSynth(), expected);
    // A drag that doesn't change the value sends nothing.
    drag (wheel, 10, 70);
    EXPECT_TRUE (toSynth().empty());
    up (wheel, 10, 70);
    EXPECT_EQ (wheel.value, 10.0f);
    EXPECT_TRUE (forHost().empty());
}

TEST_F (KeyboardTest, PitchWheelSendsBendToSynthAndHostAndReturnsToRest)
{
    auto& wheel = *drawer->pitchWheel;
    down (wheel, 10, 80);
    // Dragging far above the top pins the bend at its maximum, high byte 0x7f. Letting go returns
    // it to centre, 0x40, and both messages go to the host as well as the synth.
    drag (wheel, 10, -200);
    up (wheel, 10, -200);
    const std::vector<Bytes> expected { { 0xe0, 0, 0x7f }, { 0xe0, 0, 0x40 } };
    EXPECT_EQ (toSynth(), expected);
    EXPECT_EQ (forHost(), expected);

    state.deviceChannel = 16;
    // One wheel notch up moves the high byte from 64 to 65, sent on channel 16 as 0xef.
    wheel.mouseWheelMove (at (wheel, 1, 1), { 0.0f, 1.0f, false, false, false });
    const std::vector<Bytes> up16 { { 0xef, 0, 65 } };
    EXPECT_EQ (toSynth(), up16);

    wheel.setWheelValue (20, false);   // shown from the host: nothing is sent
    EXPECT_EQ (wheel.value, 20.0f);
    EXPECT_TRUE (toSynth().empty());

    struct Frame { int value; int frame; };
    // Frames run from 0 to 34 across values 0 to 127, 35 frames in all, which the wheel strip's 35
    // * 31 - 1 width holds.
    for (const auto& f : { Frame { 0, 0 }, Frame { 63, 16 }, Frame { 64, 17 }, Frame { 127, 34 } })
    {
        wheel.setWheelValue (f.value, false);
        EXPECT_EQ (wheel.frameIndex, f.frame) << f.value;
    }
}

TEST_F (KeyboardTest, EveryPartPaintsInsideItsBoundsAtTheSmallestAndLargestScale)
{
    for (float s : { smallestScale, largestScale })
    {
        SCOPED_TRACE (s);
        drawer->setScale (s);
        // The drawer, its children and one white and one black key are each checked at both scale
        // extremes.
        for (juce::Component* c : std::initializer_list<juce::Component*> {
                 drawer.get(), drawer->octaveStrip.get(), drawer->velocitySlider.get(), drawer->pitchWheel.get(),
                 drawer->modWheel.get(), drawer->keyPad.get(), &key (0), &key (1) })
            EXPECT_TRUE (paintsOnlyInside (*c)) << typeid (*c).name();
    }
}
