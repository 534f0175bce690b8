#include "window/VorlanAudioProcessorEditor.h"

#include "core/VorlanAudioProcessor.h"

VorlanAudioProcessorEditor::VorlanAudioProcessorEditor (VorlanAudioProcessor& p)
    : AudioProcessorEditor (p),
      vorlanProcessor (p)
{
    auto& state = p.controllerState;

    mainComp = std::make_unique<MainComp> (&state);
    mainComp->buildInterface();
    state.addListener (mainComp.get());
    state.interfaceReady = true;
    // Only now: a receive that ends from here on reaches the overlay with its done event.
    mainComp->showRunningTransfer();

    addAndMakeVisible (*mainComp);
    mainComp->setBounds (0, 0, 10, 10);
    mainComp->addChangeListener (this);

    resizeCorner = std::make_unique<juce::ResizableCornerComponent> (this, getConstrainer());
    addAndMakeVisible (*resizeCorner);
    setSize (p.editorWidth, p.editorHeight);

    // The editor's own limits: the corner, the Standalone window and the hosts' wrappers all ask them.
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);

    p.addChangeListener (this);
}

VorlanAudioProcessorEditor::~VorlanAudioProcessorEditor()
{
    vorlanProcessor.removeChangeListener (this);
    windowLimits.reset();
    resizeCorner.reset();
    mainComp.reset();
}

void VorlanAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff00002f));
}

void VorlanAudioProcessorEditor::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();

    if (mainComp != nullptr)
        mainComp->setSize (width, height);

    if (resizeCorner != nullptr)
        resizeCorner->setBounds (width - cornerSize, height - cornerSize, cornerSize, cornerSize);

    vorlanProcessor.editorWidth = width;
    vorlanProcessor.editorHeight = height;
}

void VorlanAudioProcessorEditor::parentHierarchyChanged()
{
    // The Standalone's window has limits of its own; they follow the editor's from here on.
    auto* window = dynamic_cast<juce::ResizableWindow*> (getTopLevelComponent());
    if (window == nullptr)
        windowLimits.reset();
    else if (windowLimits == nullptr || windowLimits->getWindow() != window)
        windowLimits = std::make_unique<WindowLimits> (*window, *this);
    else
        windowLimits->update();
}

void VorlanAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &vorlanProcessor)
        showHostProgramChanges();
}

void VorlanAudioProcessorEditor::showHostProgramChanges()
{
    auto& state = vorlanProcessor.controllerState;
    juce::Array<juce::uint8> notices;

    {
        const juce::ScopedLock sl (vorlanProcessor.getCallbackLock());
        notices.swapWith (state.editorByteQueue);
    }

    for (auto notice : notices)
    {
        if (notice != MidiCntrState::hostProgramChangedByte)
            continue;

        int slot = 0;
        juce::String slotName;

        {
            // The mode, the host program and its name of one holding, after what the host left waiting.
            const StateLock::ScopedLockType sl (state.stateLock);

            if (! state.hostProgramMode)
                continue;

            slot = state.currentHostProgram;
            slotName = state.readProgramName (*state.hostProgramStore, slot);
        }

        mainComp->showHostSlot (slot, slotName);
    }
}
