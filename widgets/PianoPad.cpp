/*
 * Builds 94 keys from a repeating twelve-step pattern of white and black keys and shares them with
 * a hit-testing overlay. On each setScale it places white keys side by side, black keys above them
 * and the overlay on top, and sets the positions the overlay's hit-test reads.
 */
#include "widgets/PianoPad.h"

PianoPad::PianoPad (MidiCntrState& state) : owner (&state)
{
    setOpaque (true);
    static constexpr int types[12] = { 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0 };
    static constexpr int offsets[12] = { 25, 15, 25, 44, 25, 25, 90, 25, 116, 25, 142, 25 };
    for (int i = 0; i < 144; ++i)
    {
        keyTypes.add (types[i % 12]);
        blackKeyOffsets.add (offsets[i % 12]);
    }

    overlay = std::make_unique<KeyOverlay>();
    overlay->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (*overlay);

    for (int i = 0; i < numKeys; ++i)
    {
        auto* key = keys.add (new PianoKey (state, keyTypes[i], i));
        addAndMakeVisible (key);
        overlay->keys.add (key);
    }
    setScale (scale);
}

PianoPad::~PianoPad()
{
    // The overlay holds raw pointers to the keys, so they are dropped before the keys are deleted.
    overlay->keys.clear();
    keys.clear();
    overlay.reset();
}

void PianoPad::setScale (float s)
{
    scale = s;
    const int l = (int) (25.0f * s);
    // The 94 keys include 55 white keys, so the pad is exactly 55 key widths wide.
    setBounds ((int) (baseBounds.getX() * s), (int) (baseBounds.getY() * s), 55 * l, (int) (baseBounds.getHeight() * s));
    for (auto* key : keys)
        key->scale = s;

    int white = 0;
    for (int i = 0; i < keys.size(); ++i)
    {
        auto* key = keys[i];
        if (key->keyType != 0)
            continue;
        key->keyX = (float) (white * l);
        key->keyY = 0.0f;
        key->keyWidth = 25.0f * s;
        key->keyHeight = 152.0f * s;
        key->setBounds (white * l, 0, l, (int) (152.0f * s));
        key->hitLeft = key->keyX;
        ++white;
    }
    for (int j = 0; j < keys.size(); ++j)
    {
        auto* key = keys[j];
        if (key->keyType != 1)
            continue;
        // At scale 1, key 13 sits at 15 + 175 = 190, and the next white key's hitLeft becomes 190
        // + 16 + 2 = 208.
        const int x = (int) ((float) blackKeyOffsets[j] * s + (float) (j / 12 * 7 * l));
        key->keyX = (float) x;
        key->keyY = 0.0f;
        key->keyWidth = (float) (int) (16.0f * s);
        key->keyHeight = (float) (int) (100.0f * s);
        key->setBounds (x, 0, (int) (16.0f * s), (int) (100.0f * s));
        key->hitLeft = (float) x;
        // This runs after the white-key loop, so it overrides the hitLeft that loop gave the
        // following white key.
        if (j + 1 < keys.size())
            keys[j + 1]->hitLeft = (float) x + key->keyWidth + 2.0f * s;
        key->setAlwaysOnTop (true);
        key->toFront (false);
    }
    overlay->setBounds (0, 0, getWidth(), (int) (152.0f * s));
    overlay->setAlwaysOnTop (true);
    overlay->toFront (false);
    overlay->keyCount = keys.size();
}

void PianoPad::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff111111));
    g.fillRect (getLocalBounds());
}
