#include "core/MidiCntrState.h"

#include "core/PortFile.h"
#include "core/SafeFileWrite.h"
#include "core/SettingsFile.h"
#include "model/ParameterRanges.h"
#include "model/ProgramRecord.h"

namespace
{
constexpr const char* programBankNames[] { "Program Bank A", "Program Bank B", "Program Bank C",
                                           "Program Bank D" };

constexpr size_t settingsWriteBuffer = 16384;
constexpr int numSpareSettingsSlots = 32;
constexpr int latencyMarkerSlot = 10;
constexpr int latencyMarker = 333;
constexpr int firstUserDelaySlot = 11;
constexpr int latencyPresetSlot = 17;
constexpr int userPresetDelaySlot = 18;
constexpr int clockSlot = 44;
constexpr size_t portWriteBuffer = 8192;
}

MidiCntrState::MidiCntrState (Platform& platformToUse)
    : platform (platformToUse)
{
    initialise();
}

MidiCntrState::~MidiCntrState()
{
    loadOrSaveSettings (1);
    stopTimer();
}

void MidiCntrState::initialise()
{
    loadOrSaveSettings (0);

    for (int i = 0; i < numSpareSettingsSlots; ++i)
        settings.add ("0");

    buildParameterRanges();

    for (auto* bankName : programBankNames)
    {
        auto* bank = programBanks.add (std::make_unique<Bank_Program> (bankName));
        bank->initializeBank();
    }

    hostProgramStore = std::make_unique<Bank_Program> ("Program Bank");
    hostProgramStore->initializeBank();

    valueQueue = std::make_unique<HandlerComp>();
    gestureEndQueue = std::make_unique<HandlerComp>();
    gestureBeginQueue = std::make_unique<HandlerComp>();

    loadOrSavePorts (0);

    clockSwitch = getSettingValue (clockSlot) == 1;
    hostIsLogic = platform.hostIsLogic() ? 1 : 0;
    resetLatencySlotsUnlessMarked();

    gestureFlags.insertMultiple (0, 0, ParameterRanges::tableSize);
}

void MidiCntrState::resetLatencySlotsUnlessMarked()
{
    if (getSettingValue (latencyMarkerSlot) == latencyMarker)
        return;

    setSetting (latencyMarkerSlot, juce::String (latencyMarker));

    for (int slot = firstUserDelaySlot; slot < firstUserDelaySlot + 6; ++slot)
        setSetting (slot, "0");

    setSetting (latencyPresetSlot, "402");
    setSetting (userPresetDelaySlot, "0");
}

void MidiCntrState::buildParameterRanges()
{
    for (int i = 0; i < ParameterRanges::tableSize; ++i)
    {
        rangeMax.add (ParameterRanges::maximumOf (i));
        rangeTextType.add (ParameterRanges::textTypeOf (i));
    }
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

//==================================================================================================
juce::File MidiCntrState::getSettingsFile() const
{
    return platform.settingsFolder().getChildFile ("rudiruzove.dat");
}

juce::File MidiCntrState::getPortFile() const
{
    return platform.settingsFolder().getChildFile ("rirerivuzu.dat");
}

void MidiCntrState::setDefaultSettings()
{
    settings = SettingsFile::defaultSlots();
}

juce::String MidiCntrState::getSetting (int slot) const
{
    return settings[slot];
}

void MidiCntrState::setSetting (int slot, const juce::String& value)
{
    if (slot < 0)
        return;

    if (slot < settings.size())
        settings.set (slot, value);
    else
        settings.add (value);
}

int MidiCntrState::getSettingValue (int slot) const
{
    return SettingsFile::slotValue (getSetting (slot));
}

void MidiCntrState::loadOrSaveSettings (int mode)
{
    const auto file = getSettingsFile();

    // A save writes what is in memory even when the file has gone, so no setting is lost.
    if (mode == 1)
    {
        SafeFileWrite::replaceContents (file, SettingsFile::write (settings), settingsWriteBuffer);
        return;
    }

    if (mode != 0)
        return;

    if (! file.existsAsFile())
    {
        setDefaultSettings();
        SafeFileWrite::replaceContents (file, SettingsFile::write (settings), settingsWriteBuffer);
        return;
    }

    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    settings = SettingsFile::read (bytes.getData(), bytes.getSize());
}

void MidiCntrState::loadOrSavePorts (int mode)
{
    while (portNames.size() < 3)
        portNames.add ("NONE");

    const auto file = getPortFile();

    if (mode == 1 || ! file.existsAsFile())
    {
        writePortFile();
        return;
    }

    if (mode != 0)
        return;

    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);

    if (bytes.getSize() < PortFile::shortestReadable)
    {
        writePortFile();
        return;
    }

    if (const auto names = PortFile::read (bytes.getData(), bytes.getSize()))
    {
        portNames.set (0, names->first);
        portNames.set (1, names->second);
    }
}

bool MidiCntrState::writePortFile() const
{
    return SafeFileWrite::replaceContents (getPortFile(), PortFile::write (portNames), portWriteBuffer);
}
