#include "core/VorlanAudioProcessor.h"
#include "tests/support/EditorOnDesktop.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/FakePorts.h"
#include "tests/support/FakeSynth.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TestEnvironment.h"
#include "window/MainComp.h"
#include "window/VorlanAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <thread>

// The editor open on the message thread while the host changes programs and restores its project,
// and the synthesizer sends dumps in the forms that are decoded apart from the model: with
// ThreadSanitizer nothing the editor reads may be written unguarded, and no Component may come and
// go on the MIDI input thread while the message thread moves the keyboard focus.
TEST (EditorThreadsStress, HostProgramsAndDumpsWhileTheEditorIsOpen)
{
    FakePlatform platform;
    platform.midi.recordSends = false;
    VorlanAudioProcessor processor { platform };
    auto& state = processor.controllerState;
    openFakePorts (state, platform, true);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    editor->addToDesktop (0);
    editor->setVisible (true);
    state.hostProgramMode = true;

    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    auto* input = platform.midi.input ("id1");
    ASSERT_NE (input, nullptr);

    // Every thread stops by the clock: the message thread takes whatever is queued before it comes
    // back from a pump, so it can only leave its loop once the others have stopped posting.
    const auto end = juce::Time::getMillisecondCounter() + 3000;
    const auto running = [end] { return juce::Time::getMillisecondCounter() < end; };

    std::thread host ([&]
    {
        for (int i = 0; running(); ++i)
        {
            processor.setCurrentProgram (i % 128);
            if (i % 8 == 0)
                processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
            std::this_thread::sleep_for (std::chrono::microseconds (100));
        }
    });

    std::thread midiInput ([&]
    {
        for (int i = 0; running(); ++i)
        {
            auto program = FakeSynth::programDump (i % 4, i % 128, {});
            program[4] = 0x0A;
            const auto combo = FakeSynth::comboDump (i % 3, i % 128, {});
            input->deliver (juce::MidiMessage (program.data(), (int) program.size()));
            input->deliver (juce::MidiMessage (combo.data(), (int) combo.size()));
        }
    });

    juce::Component first, second;
    for (auto* c : { &first, &second })
    {
        c->setWantsKeyboardFocus (true);
        c->setBounds (0, 0, 20, 20);
        c->addToDesktop (0);
        c->setVisible (true);
    }

    for (int i = 0; running(); ++i)
    {
        (i % 2 == 0 ? first : second).grabKeyboardFocus();
        pumpMessages (2);
    }

    host.join();
    midiInput.join();
    editor.reset();

    EXPECT_EQ (state.hostProgramStore->data.size(), 128 * 208);
}

// The bank page open while receives of every bank bring programs and names in on the synthesizer's
// thread, one after the other: the program list refills and paints, and the program and list menus
// are built, from those names.
TEST (EditorThreadsStress, TheBankPageOpenDuringReceives)
{
    constexpr int receives = 2;
    FakePlatform platform;
    VorlanAudioProcessor processor { platform };
    auto& state = processor.controllerState;
    openFakePorts (state, platform, true);
    state.aboutShown = true;
    FakeSynth synth { platform.midi, "id1" };

    auto editor = showEditorOnDesktop (processor);
    auto& main = *editor->getMainComp();
    main.handleCommand (CommandId::bankPage);
    ASSERT_TRUE (pumpUntil ([&] { return main.bankComp->isShowing(); }, "the bank page to show"));

    std::atomic<bool> running { true };
    std::thread synthesizer ([&]
    {
        while (running)
            if (synth.pump() == 0)
                std::this_thread::sleep_for (std::chrono::microseconds (200));
    });

    auto& list = *main.bankComp->programList;
    const auto listed = [&] { return list.rowNames[5] == state.programBanks[list.listArg]->getProgramName (5); };
    int menus = 0;
    const auto buildMenus = [&]
    {
        main.buildProgramMenu (menus % 4);
        main.buildListMenu (menus % 4, menus % 128);
        ++menus;
    };

    // Starts once the window takes it (the overlay of the one before gone), then builds the menus
    // until it has ended and the list shows what it brought.
    const auto receiveWhileBuildingMenus = [&]
    {
        const auto started = pumpUntil ([&]
        {
            buildMenus();
            main.startTransfer (TransferOp::receiveAllBanks, 0);
            return state.transferBusy.load();
        }, "a receive of every bank to start");
        if (! started)
            return started;
        return pumpUntil ([&] { buildMenus(); return ! state.transferBusy && listed(); }, "the receive's end in the list");
    };

    auto allReceived = ::testing::AssertionSuccess();
    for (int receive = 0; receive < receives && allReceived; ++receive)
        allReceived = receiveWhileBuildingMenus();

    running = false;
    synthesizer.join();

    EXPECT_TRUE (allReceived);
    EXPECT_FALSE (state.transferBusy);
    EXPECT_EQ (list.rowNames[5], state.programBanks[list.listArg]->getProgramName (5));
    editor.reset();
}
