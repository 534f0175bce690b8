/*
 * Hit-tests the pad's keys in overlay pixels and turns mouse presses, drags and releases into
 * noteOn and noteOff calls on them. It reads each key's hitLeft, keyX, keyHeight and keyType, so
 * the pad's layout must have set them, and heldKey tracks the key a drag has sounded.
 */
#include "widgets/KeyOverlay.h"

#include "widgets/PianoKey.h"

KeyOverlay::KeyOverlay() = default;

KeyOverlay::~KeyOverlay() = default;

int KeyOverlay::keyAt (int xi, int yi) const
{
    const auto x = (float) xi, y = (float) yi;
    const int count = juce::jmin (keyCount, keys.size());
    int chosen = -1;
    // Above the bottom of key 1, a black key, every key counts and is chosen by hitLeft; below it
    // only white keys count, by keyX. At scale 1, x 20 picks key 1 at y 50 (its hitLeft is 15) and
    // key 0 at y 120.
    if (keys.size() > 1 && y < keys[1]->keyHeight)
    {
        chosen = 0;
        for (int i = 0; i < count; ++i)
            if (keys[i]->hitLeft <= x)
                chosen = i;
    }
    else
    {
        for (int i = 0; i < count; ++i)
            if (keys[i]->keyType == 0 && keys[i]->keyX <= x)
                chosen = i;
    }
    return chosen >= 0 && chosen < count ? chosen : -1;
}

void KeyOverlay::mouseDown (const juce::MouseEvent& e)
{
    const int k = keyAt (e.x, e.y);
    if (k >= 0)
        keys[k]->noteOn (e.y);
}

void KeyOverlay::mouseDrag (const juce::MouseEvent& e)
{
    const int b = keyAt (e.x, e.y);
    if (b < 0 || b == heldKey)
        return;
    if (heldKey < 0)
    {
        heldKey = b;
        keys[b]->noteOn (e.y);
    }
    else
    {
        // Moving onto another key while one is held only releases the held one; the next drag
        // event over a key plays it.
        keys[heldKey]->noteOff();
        heldKey = -1;
    }
}

void KeyOverlay::mouseUp (const juce::MouseEvent&)
{
    for (auto* key : keys)
        key->noteOff();

    // A key left held from this gesture would stay silent when the next one drags onto it.
    heldKey = -1;
}
