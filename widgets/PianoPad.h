#pragma once

#include "widgets/KeyOverlay.h"
#include "widgets/PianoKey.h"

class MidiCntrState;

// The 94-key pad of the keyboard drawer: white keys, black keys above them and the hit-testing
// overlay on top. Message thread only.
class PianoPad : public juce::Component
{
public:
    explicit PianoPad (MidiCntrState& owner);
    ~PianoPad() override;

    void paint (juce::Graphics&) override;

    // Lays out the pad, its keys and the overlay at scale s.
    void setScale (float s);

    static constexpr int numKeys = 94;

    MidiCntrState* owner = nullptr;
    juce::Rectangle<float> baseBounds { 242.0f, 20.0f, 1375.0f, 151.0f };
    juce::OwnedArray<PianoKey> keys;
    float scale = 1.0f;
    std::unique_ptr<KeyOverlay> overlay;
    juce::Array<int> keyTypes;
    juce::Array<int> blackKeyOffsets;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PianoPad)
};
