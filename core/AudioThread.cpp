#include "core/AudioThread.h"

#include <juce_events/juce_events.h>

namespace
{
thread_local bool runsAudioBlocks = false;
}

void AudioThread::markCurrent() noexcept
{
    runsAudioBlocks = true;
}

bool AudioThread::isCurrent() noexcept
{
    return runsAudioBlocks && ! juce::MessageManager::existsAndIsCurrentThread();
}
