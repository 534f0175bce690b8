/*
 * Tells the host the program list changed: programListChanged runs the notice at once on the
 * message thread or queues it through the AsyncUpdater, and handleAsyncUpdate updates JUCE's host
 * display and, while a component handler is held, reports every program as invalid through its
 * unit handler.
 */
#include "core/ProgramListNotifier.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow")
#include <pluginterfaces/vst/ivstunits.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

namespace
{
// Spelled out here: the SDK's identifier objects are defined only inside the VST3 wrapper.
const Steinberg::TUID unitHandlerId = INLINE_UID (0x4B5147F8, 0x4654486B, 0x8DAB30BA, 0x163A3C56);
}

ProgramListNotifier::ProgramListNotifier (juce::AudioProcessor& p, int listId)
    : processor (p), programListId (listId)
{
}

ProgramListNotifier::~ProgramListNotifier()
{
    cancelPendingUpdate();
    setComponentHandler (nullptr);
}

void ProgramListNotifier::programListChanged()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // Cancelling first drops an update queued from another thread, so the host is not told
        // twice.
        cancelPendingUpdate();
        handleAsyncUpdate();
    }
    else
    {
        triggerAsyncUpdate();
    }
}

void ProgramListNotifier::setComponentHandler (Steinberg::FUnknown* handler)
{
    if (handler != nullptr)
        handler->addRef();

    // The new reference is taken before the old one is released, so passing the handler already
    // held never lets its count reach zero in between.
    if (componentHandler != nullptr)
        componentHandler->release();

    componentHandler = handler;
}

void ProgramListNotifier::handleAsyncUpdate()
{
    processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withProgramChanged (true));

    if (componentHandler == nullptr)
        return;

    void* found = nullptr;

    if (componentHandler->queryInterface (unitHandlerId, &found) == Steinberg::kResultOk && found != nullptr)
    {
        auto* unitHandler = static_cast<Steinberg::Vst::IUnitHandler*> (found);
        unitHandler->notifyProgramListChange (programListId, Steinberg::Vst::kAllProgramInvalid);
        // queryInterface hands back a referenced interface; this release balances it.
        unitHandler->release();
    }
}
