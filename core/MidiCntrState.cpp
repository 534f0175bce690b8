#include "core/MidiCntrState.h"

#include "model/BankImage.h"
#include "model/FactorySets.h"
#include "model/ParameterRanges.h"
#include "model/ProgramRecord.h"

namespace
{
constexpr const char* programBankNames[] { "Program Bank A", "Program Bank B", "Program Bank C",
                                           "Program Bank D" };
}

MidiCntrState::MidiCntrState (Platform& platformToUse)
    : platform (platformToUse)
{
    initialise();
}

MidiCntrState::~MidiCntrState()
{
    stopTimer();
}

void MidiCntrState::initialise()
{
    buildParameterRanges();

    createBanks();
    fillBanksFromImage (FactorySets::image (1));

    hostProgramStore = std::make_unique<Bank_Program> ("Program Bank");
    hostProgramStore->initializeBank();

    valueQueue = std::make_unique<HandlerComp>();
    gestureEndQueue = std::make_unique<HandlerComp>();
    gestureBeginQueue = std::make_unique<HandlerComp>();

    gestureFlags.insertMultiple (0, 0, ParameterRanges::tableSize);
}

void MidiCntrState::buildParameterRanges()
{
    for (int i = 0; i < ParameterRanges::tableSize; ++i)
    {
        rangeMax.add (ParameterRanges::maximumOf (i));
        rangeTextType.add (ParameterRanges::textTypeOf (i));
    }
}

void MidiCntrState::createBanks()
{
    for (auto* bankName : programBankNames)
        programBanks.add (std::make_unique<Bank_Program> (bankName));

    for (auto* bankName : { "Combo Bank A", "Combo Bank B", "Combo Bank C" })
        comboBanks.add (std::make_unique<Bank_Combo> (bankName));

    programBankA = programBanks[0];
    programBankB = programBanks[1];
    programBankC = programBanks[2];
    programBankD = programBanks[3];
    comboBankA = comboBanks[0];
    comboBankB = comboBanks[1];
    comboBankC = comboBanks[2];
    waveBank = std::make_unique<WaveBank>();
}

void MidiCntrState::fillBanksFromImage (const juce::uint8* image)
{
    for (int b = 0; b < BankImage::numProgramBanks; ++b)
        programBanks[b]->loadFromImage (b, image);

    for (int c = 0; c < BankImage::numComboBanks; ++c)
        comboBanks[c]->loadFromImage (c, image);

    loadFactoryWaveshapes (*waveBank);
    waveBank->data.addArray (image + BankImage::userWaveshapesStart, BankImage::userWaveshapesSize);
}

//==================================================================================================
void MidiCntrState::setHostParameter (int index, int parameterValue)
{
    if (index < 0 || index >= ParameterRanges::tableSize)
        return;

    valueQueue->queueValue (index, (float) parameterValue / (float) rangeMax[index]);
}

void MidiCntrState::beginHostGesture (int index)
{
    {
        const juce::ScopedLock sl (gestureLock);

        if (index < 0 || index >= gestureFlags.size())
            return;

        if (gestureFlags[index] == 0)
        {
            gestureBeginQueue->queueGestureBegin (index);
            gestureFlags.set (index, 1);
            pendingGestures.add (index);
        }
    }

    startTimer (hostGestureTimeoutMs);
}

void MidiCntrState::timerCallback()
{
    juce::Array<int> ending;

    {
        const juce::ScopedLock sl (gestureLock);
        ending.swapWith (pendingGestures);
        stopTimer();

        for (auto index : ending)
            gestureFlags.set (index, 0);
    }

    for (auto index : ending)
        gestureEndQueue->queueGestureEnd (index);
}

//==================================================================================================
void MidiCntrState::postEvent (juce::uint32 code)
{
    const juce::ScopedLock sl (stateLock);

    // With no editor open nobody would ever take the codes; it refreshes fully when it opens.
    if (listeners.isEmpty())
        return;

    eventQueue.add (code);

    for (int i = listeners.size(); --i >= 0;)
        listeners.getUnchecked (i)->midiCntrStateChanged (this);
}

juce::Array<juce::uint32> MidiCntrState::takeEvents()
{
    juce::Array<juce::uint32> taken;
    const juce::ScopedLock sl (stateLock);
    taken.swapWith (eventQueue);
    return taken;
}

void MidiCntrState::addListener (MidiCntrStateListener* listener)
{
    const juce::ScopedLock sl (stateLock);
    listeners.addIfNotAlreadyThere (listener);
}

void MidiCntrState::removeListener (MidiCntrStateListener* listener)
{
    const juce::ScopedLock sl (stateLock);
    listeners.removeAllInstancesOf (listener);
}

void MidiCntrState::reloadEditBuffer()
{
    {
        const juce::ScopedLock sl (stateLock);
        hostProgramStore->setEditBuffer (hostProgramStore->getProgram (currentHostProgram));
    }

    postEvent (MidiCntrEvent::editBufferChanged);
}
