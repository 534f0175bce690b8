/*
 * Reads and writes the three files in the platform's settings folder (settings, port names, bank
 * image), each under the folder lock and through SafeFileWrite. Each load keeps what it read in
 * settingsAsRead, portsAsRead or bankAsRead, so that a later save can merge this instance's
 * changes with whatever another instance wrote meanwhile through InstanceMerge, and skip the write
 * when the merged bytes already equal the file. Without a settings folder every read gives nothing
 * and every write returns false.
 */
#include "core/StateFiles.h"

#include "core/BankFile.h"
#include "core/BoundedFileRead.h"
#include "core/InstanceMerge.h"
#include "core/PortFile.h"
#include "core/SafeFileWrite.h"
#include "core/SettingsFile.h"
#include "core/SettingsFolderLock.h"
#include "model/BankImage.h"

namespace
{
constexpr size_t settingsWriteBuffer = 16384;
constexpr size_t portWriteBuffer = 8192;
constexpr size_t bankWriteBuffer = 8192;
constexpr juce::int64 largestSettingsFile = 1 << 20;

// A write cut off this long ago is over; a younger temporary file may be another instance's.
const auto leftoverAge = juce::RelativeTime::minutes (1);
}

StateFiles::StateFiles (const Platform& platformToUse)
    : platform (platformToUse)
{
}

juce::File StateFiles::settingsFile() const { return platform.settingsFolder().getChildFile ("rudiruzove.dat"); }
juce::File StateFiles::portFile() const     { return platform.settingsFolder().getChildFile ("rirerivuzu.dat"); }
juce::File StateFiles::bankFile() const     { return platform.settingsFolder().getChildFile ("dataevl.evl"); }

bool StateFiles::hasFolder() const
{
    return platform.settingsFolder() != juce::File();
}

void StateFiles::removeLeftoverTemporaries() const
{
    if (! hasFolder())
        return;

    for (const auto& file : { settingsFile(), portFile(), bankFile() })
        SafeFileWrite::removeLeftovers (file, leftoverAge);
}

bool StateFiles::write (const juce::File& file, const juce::MemoryBlock& bytes, size_t bufferSize) const
{
    return hasFolder() && SafeFileWrite::replaceContents (file, bytes, bufferSize);
}

std::optional<juce::MemoryBlock> StateFiles::read (const juce::File& file) const
{
    if (! hasFolder() || ! file.existsAsFile())
        return std::nullopt;

    auto bytes = BoundedFileRead::readAtMost (file, largestSettingsFile);

    // A result larger than largestSettingsFile is refused as a whole rather than used cut short.
    if (bytes && (juce::int64) bytes->getSize() > largestSettingsFile)
        return std::nullopt;

    return bytes;
}

//==================================================================================================
juce::StringArray StateFiles::loadSettings()
{
    const auto lock = platform.lockSettingsFolder();

    if (const auto bytes = read (settingsFile()))
    {
        settingsAsRead = SettingsFile::read (bytes->getData(), bytes->getSize());
    }
    else
    {
        // A file that exists but cannot be read is left as it is; defaults are written only where
        // no file exists.
        settingsAsRead = SettingsFile::defaultSlots();

        if (! settingsFile().exists())
            write (settingsFile(), SettingsFile::write (settingsAsRead), settingsWriteBuffer);
    }

    return settingsAsRead;
}

bool StateFiles::saveSettings (const juce::StringArray& slots)
{
    // Another instance's write lands either before this read or after this write, never between.
    const auto lock = platform.lockSettingsFolder();
    const auto now = read (settingsFile());
    // When the file cannot be read now, the merge's other side is what this instance last read.
    const auto theirs = now ? SettingsFile::read (now->getData(), now->getSize()) : settingsAsRead;
    const auto merged = SettingsFile::write (InstanceMerge::settingsSlots (settingsAsRead, theirs, slots));

    // The file is written only when it could not be read or the merged bytes differ from it.
    if (! (now && *now == merged) && ! write (settingsFile(), merged, settingsWriteBuffer))
        return false;

    // Later saves count from what this one wrote; after a failed one the changes are still ours.
    settingsAsRead = slots;
    return true;
}

//==================================================================================================
std::optional<std::pair<juce::String, juce::String>> StateFiles::loadPortNames (const juce::StringArray& names)
{
    const auto lock = platform.lockSettingsFolder();
    // Starts as the names passed, so a missing or short file is rewritten from them; the third
    // name is never taken from the file.
    portsAsRead = names;
    const auto bytes = read (portFile());

    if (! bytes || bytes->getSize() < PortFile::shortestReadable)
    {
        writePortNames (names);
        return std::nullopt;
    }

    const auto saved = PortFile::read (bytes->getData(), bytes->getSize());

    // A file long enough but not readable as port names keeps portsAsRead as the given names and
    // is not rewritten.
    if (saved)
        portsAsRead = { saved->first, saved->second, names[2] };

    return saved;
}

bool StateFiles::savePortNames (const juce::StringArray& names)
{
    const auto lock = platform.lockSettingsFolder();
    return writePortNames (names);
}

// Takes no lock itself: loadPortNames and savePortNames call it with the folder lock already held.
bool StateFiles::writePortNames (const juce::StringArray& names)
{
    const auto now = read (portFile());
    const auto saved = now ? PortFile::read (now->getData(), now->getSize()) : std::nullopt;
    // The file holds only two names; the third slot comes from portsAsRead on both sides of the
    // merge.
    const auto theirs = saved ? juce::StringArray (saved->first, saved->second, portsAsRead[2]) : portsAsRead;
    const auto merged = PortFile::write (InstanceMerge::settingsSlots (portsAsRead, theirs, names));

    if (! (now && *now == merged) && ! write (portFile(), merged, portWriteBuffer))
        return false;

    // As for the settings: later saves count from what this one wrote.
    portsAsRead = names;
    return true;
}

//==================================================================================================
juce::MemoryBlock StateFiles::loadBankImage (const juce::MemoryBlock& fallback)
{
    const auto lock = platform.lockSettingsFolder();
    auto loaded = hasFolder() ? BankFile::load (bankFile()) : BankFile::Loaded {};
    // Remembered so that saveBankImage can refuse before even taking the lock.
    bankFileMayBeReplaced = loaded.mayBeReplaced;
    // With no folder or no loadable image, the fallback becomes the baseline for later merges.
    bankAsRead = loaded.image ? std::move (*loaded.image) : fallback;
    return bankAsRead;
}

bool StateFiles::saveBankImage (const juce::MemoryBlock& image)
{
    // The user's own file could not be kept aside; replacing it would lose their banks.
    if (! bankFileMayBeReplaced || ! hasFolder())
        return false;

    const auto lock = platform.lockSettingsFolder();
    auto now = BankFile::load (bankFile());
    // Checked again under the lock, since the file may have changed after loading.
    bankFileMayBeReplaced = now.mayBeReplaced;

    if (! bankFileMayBeReplaced)
        return false;

    // With no current image to merge with, the new image is written as it is.
    const auto merged = now.image ? InstanceMerge::bankImages (bankAsRead, *now.image, image) : image;

    if (! (now.image && *now.image == merged) && ! write (bankFile(), merged, bankWriteBuffer))
        return false;

    // The caller's image, not the merged one, becomes the baseline, as with the settings.
    bankAsRead = image;
    return true;
}
