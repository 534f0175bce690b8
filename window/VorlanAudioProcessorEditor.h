#pragma once

#include "window/MainComp.h"
#include "window/WindowLimits.h"
#include "window/XEventQueueWatch.h"

#include <juce_audio_processors/juce_audio_processors.h>

class VorlanAudioProcessor;

// The plug-in's window: a resizable frame around the main component that remembers its size in
// the processor and shows the host's program changes while host-program mode is on.
class VorlanAudioProcessorEditor : public juce::AudioProcessorEditor,
                                   public juce::ChangeListener
{
public:
    explicit VorlanAudioProcessorEditor (VorlanAudioProcessor& processor);
    ~VorlanAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void parentHierarchyChanged() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    static constexpr int minWidth = 730, maxWidth = 1928, minHeight = 377, maxHeight = 996;
    static constexpr int cornerSize = 16;

    MainComp* getMainComp() const noexcept { return mainComp.get(); }

private:
    void showHostProgramChanges();

    VorlanAudioProcessor& vorlanProcessor;
    juce::TooltipWindow tooltipWindow { nullptr, 700 };
    juce::SharedResourcePointer<XEventQueueWatch> xEventQueueWatch;   // the tooltip's timers read X events in between polls
    std::unique_ptr<MainComp> mainComp;
    std::unique_ptr<juce::ResizableCornerComponent> resizeCorner;
    std::unique_ptr<WindowLimits> windowLimits;   // while a top-level window of the framework holds the editor

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorlanAudioProcessorEditor)
};
