// Opening the editor window, repainting it whole and after one knob moves, with the resident memory
// it leaves; and what a burst of dump events costs the window.
#include "core/VorlanAudioProcessor.h"
#include "tests/support/FakePlatform.h"
#include "window/MainComp.h"
#include "window/VorlanAudioProcessorEditor.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <unistd.h>

namespace
{
constexpr int width = 1607, height = 860;

// Resident memory of this process in megabytes (Linux), 0 where it cannot be read.
double residentMegabytes()
{
    std::ifstream statm ("/proc/self/statm");
    long pages = 0, resident = 0;
    if (! (statm >> pages >> resident))
        return 0.0;
    return (double) resident * (double) sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
}

void paintInto (juce::Component& editor, juce::Image& image)
{
    juce::Graphics g (image);
    editor.paintEntireComponent (g, true);
}

struct Rig
{
    Rig()
    {
        processor.editorWidth = width;
        processor.editorHeight = height;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    FakePlatform platform;
    VorlanAudioProcessor processor { platform };
};

// A new processor and its editor, up to the end of the first paint.
void openEditor (benchmark::State& bench)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::Image image (juce::Image::ARGB, width, height, true);

    for (auto _ : bench)
    {
        Rig rig;
        std::unique_ptr<juce::AudioProcessorEditor> editor (rig.processor.createEditor());
        paintInto (*editor, image);
        benchmark::DoNotOptimize (image.getPixelAt (800, 800));
    }
}

// One repaint of the whole window into an image, and the memory the open editor holds.
void repaintWindow (benchmark::State& bench)
{
    Rig rig;
    std::unique_ptr<juce::AudioProcessorEditor> editor (rig.processor.createEditor());
    juce::Image image (juce::Image::ARGB, width, height, true);
    paintInto (*editor, image);

    for (auto _ : bench)
    {
        paintInto (*editor, image);
        benchmark::DoNotOptimize (image.getPixelAt (800, 800));
    }

    bench.counters["residentMB"] = residentMegabytes();
}

// The editor page's knob of parameter 16 takes a new value; what the window repaints for it.
void repaintAfterKnobMove (benchmark::State& bench)
{
    Rig rig;
    std::unique_ptr<juce::AudioProcessorEditor> editor (rig.processor.createEditor());
    auto& page = *static_cast<VorlanAudioProcessorEditor&> (*editor).getMainComp()->editorPanel;
    juce::Image image (juce::Image::ARGB, width, height, true);
    paintInto (*editor, image);

    auto& knob = *page.paramControls[16];
    const auto area = editor->getLocalArea (&knob, knob.getLocalBounds());
    int value = 0;
    for (auto _ : bench)
    {
        value = (value + 1) % 165;
        page.setParamValue (&knob, value);
        juce::Graphics g (image);
        g.reduceClipRegion (area);
        editor->paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (area.getCentreX(), area.getCentreY()));
    }
    bench.counters["areaPixels"] = (double) (area.getWidth() * area.getHeight());
}

// A bank's worth of single dumps arriving at once, each a stored program and a changed edit
// buffer: what the window does with the burst.
void handleDumpBurst (benchmark::State& bench)
{
    Rig rig;
    std::unique_ptr<juce::AudioProcessorEditor> editor (rig.processor.createEditor());
    auto& main = *static_cast<VorlanAudioProcessorEditor&> (*editor).getMainComp();
    auto& state = rig.processor.controllerState;

    for (auto _ : bench)
    {
        for (int slot = 0; slot < 128; ++slot)
        {
            state.postEvent (MidiCntrEvent::programStored);
            state.postEvent (MidiCntrEvent::editBufferChanged);
        }
        main.handleEventsNow();
    }
}
}

// The repaint runs first, so the memory it reports is not what earlier openings left in the heap.
BENCHMARK (repaintWindow)->Unit (benchmark::kMillisecond);
BENCHMARK (openEditor)->Unit (benchmark::kMillisecond);
BENCHMARK (repaintAfterKnobMove)->Unit (benchmark::kMicrosecond);
BENCHMARK (handleDumpBurst)->Unit (benchmark::kMillisecond);
BENCHMARK_MAIN();
