/*
 * Copies a device's name and identifier, and closes its open ports when destroyed.
 */
#include "core/MidiDeviceListEntry.h"

MidiDeviceListEntry::MidiDeviceListEntry (const juce::MidiDeviceInfo& info)
    : name (info.name), identifier (info.identifier)
{
}

MidiDeviceListEntry::~MidiDeviceListEntry()
{
    openOutput.reset();
    openInput.reset();
}
