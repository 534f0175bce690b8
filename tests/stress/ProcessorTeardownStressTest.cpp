#include "core/VorlanAudioProcessor.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// A host that makes and destroys the plug-in on a thread of its own while the framework's message
// thread runs apart from it (the LV2 and VST3 wrappers on Linux): the values, gestures and program
// changes the processor has queued for the message thread may be delivered at the very moment the
// host destroys it. Nothing may run on a processor that is going away.
TEST (ProcessorTeardownStress, AHostThreadDestroysTheProcessorWhileItsCallbacksAreDue)
{
    std::atomic<bool> done { false };

    std::thread host ([&]
    {
        for (int round = 0; round < 40; ++round)
        {
            FakePlatform platform;
            auto processor = std::make_unique<VorlanAudioProcessor> (platform);
            auto& state = processor->controllerState;

            for (int index = 0; index < 64; ++index)
            {
                state.beginHostGesture (index);
                state.setHostParameter (index, 1);
            }

            state.endHostProgramModeStoringIn (round % 128);
            std::this_thread::sleep_for (std::chrono::microseconds (100 * (round % 10)));
            processor.reset();
        }

        done = true;
    });

    while (! done)
        pumpMessages (1);

    host.join();
}
