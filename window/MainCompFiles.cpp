/*
 * Saves and loads single programs and program banks as files. Each public entry point opens an
 * asynchronous dialog (askForSaveFile for saves, chooseFile for loads) and passes the chosen file
 * to a write or load method through a captured callback. The callbacks hold a SafePointer, so they
 * do nothing once this component is gone. Loads and bank writes are refused while
 * transfers->refusesBankWrite() reports a running transfer. Bank data is copied out or replaced
 * only under stateLock, and any failure is reported with showMessage.
 */
#include "window/MainComp.h"

#include "core/FileLoader.h"
#include "core/ProgramFiles.h"
#include "core/SafeFileWrite.h"
#include "model/ProgramRecord.h"

namespace
{
constexpr size_t writeBufferSize = 16384;

// A name that cannot point into another folder and is never empty.
juce::String proposedFileName (const juce::String& programName, const juce::String& extension)
{
    // Trims before and after making the name legal. For example, "  Pad  " becomes "Pad.evp", and
    // a blank or all-illegal name becomes "Untitled.evp".
    auto name = juce::File::createLegalFileName (programName.trim()).trim();
    return (name.isEmpty() ? juce::String ("Untitled") : name) + extension;
}
}

//==================================================================================================
void MainComp::saveSingleProgram (const juce::Array<juce::uint8>& record)
{
    // The record is captured by value, so the copy outlives the dialog even if the caller's array
    // changes.
    const auto name = ProgramRecord::readName (record, ProgramRecord::nameOffset);
    askForSaveFile ("Save Single Viroduv Program", "*.evp;*.syx", proposedFileName (name, ".evp"),
                    [this, record] (const juce::File& file) { writeSingleProgramFile (record, file); });
}

void MainComp::saveProgramBank (int bank)
{
    // An invalid bank opens no dialog. The captured index is checked again in
    // writeProgramBankFile, because banks can change while the dialog is open.
    if (! juce::isPositiveAndBelow (bank, midiCntrState->programBanks.size()))
        return;

    askForSaveFile ("Save Viroduv Program Bank", "*.ebp;*.syx",
                    proposedFileName (midiCntrState->programBanks[bank]->name, ".ebp"),
                    [this, bank] (const juce::File& file) { writeProgramBankFile (bank, file); });
}

void MainComp::loadSingleProgram()
{
    chooseFile (FileLoader::singleProgram, [this] (const juce::File& file) { loadSingleProgramFrom (file); });
}

void MainComp::loadProgramBankFile (int bank)
{
    chooseFile (FileLoader::programBank, [this, bank] (const juce::File& file) { loadProgramBankFrom (bank, file); });
}

void MainComp::loadProgramIntoSlot (int bank, int slot)
{
    chooseFile (FileLoader::singleProgram,
                [this, bank, slot] (const juce::File& file) { loadProgramIntoSlotFrom (bank, slot, file); });
}

void MainComp::askForSaveFile (const juce::String& title, const juce::String& patterns, const juce::String& name,
                               std::function<void (const juce::File&)> write)
{
    // The proposal sits in the settings folder. Its extension (".evp" or ".ebp") is kept so
    // saveChosenFile can add it to a name typed without one.
    const auto proposed = midiCntrState->platform.settingsFolder().getChildFile (name);
    const auto extension = proposed.getFileExtension();
    // The member keeps the chooser alive while launchAsync runs, and a new request replaces any
    // earlier one. The arguments ask for the native dialog and do not treat file packages as
    // folders.
    fileChooser = std::make_unique<juce::FileChooser> (title, proposed, patterns, true, false, nullptr);

    juce::Component::SafePointer<MainComp> safeThis (this);
    const auto modes = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                     | juce::FileBrowserComponent::warnAboutOverwriting;

    fileChooser->launchAsync (modes, [safeThis, extension, write = std::move (write)] (const juce::FileChooser& fc)
    {
        const auto file = fc.getResult();

        // An empty File means the dialog was cancelled.
        if (safeThis != nullptr && file != juce::File())
            safeThis->saveChosenFile (file, extension, write);
    });
}

void MainComp::saveChosenFile (const juce::File& chosen, const juce::String& extension,
                               const std::function<void (const juce::File&)>& write)
{
    // The dialog asked about the name as typed; the file really written may be another one.
    const auto target = chosen.hasFileExtension ({}) ? chosen.withFileExtension (extension) : chosen;

    // Either the dialog's own overwrite warning covered this name, or the extended name is free.
    // Only an existing file with the added extension needs a second question.
    if (target == chosen || ! target.exists())
        return write (target);

    // The write runs only on OK. Cancelling writes nothing.
    askQuestion (target.getFileName() + " exists already: replace it?", [write, target] { write (target); });
}

void MainComp::chooseFile (int kind, std::function<void (const juce::File&)> load)
{
    // A fresh loader for each dialog replaces the previous one. The callback reads the chosen path
    // from it.
    fileLoader = std::make_unique<FileLoader> (midiCntrState->platform.settingsFolder());
    juce::Component::SafePointer<MainComp> safeThis (this);

    // The loader goes with this component, and with it the dialog and this callback.
    fileLoader->browseForFile (kind, [safeThis, load = std::move (load)] (bool chosen)
    {
        if (safeThis != nullptr && chosen)
            load (juce::File (safeThis->fileLoader->path));
    });
}

//==================================================================================================
bool MainComp::writeSingleProgramFile (const juce::Array<juce::uint8>& record, const juce::File& file)
{
    // The bytes are built from the record, and SafeFileWrite replaces the file's contents. The
    // save callbacks discard the result, so the message is the only sign of failure.
    if (SafeFileWrite::replaceContents (file, ProgramFiles::writeSingleProgram (record), writeBufferSize))
        return true;

    showMessage ("Could not write " + file.getFileName());
    return false;
}

bool MainComp::writeProgramBankFile (int bank, const juce::File& file)
{
    // A bank that a receive is still filling would be saved half old, half new.
    if (! juce::isPositiveAndBelow (bank, midiCntrState->programBanks.size()) || transfers->refusesBankWrite())
        return false;

    juce::Array<juce::uint8> records;
    {
        const StateLock::ScopedLockType sl (midiCntrState->stateLock);
        // The copy is taken under the lock so that encoding and disk writing happen after it is
        // released.
        records = midiCntrState->programBanks[bank]->data;
    }

    if (SafeFileWrite::replaceContents (file, ProgramFiles::writeProgramBank (records, bank), writeBufferSize))
        return true;

    showMessage ("Could not write " + file.getFileName());
    return false;
}

bool MainComp::loadSingleProgramFrom (const juce::File& file)
{
    // Even a single program load, which touches no bank, is refused while a transfer runs.
    if (transfers->refusesBankWrite())
        return false;

    auto record = readProgramFile (file);

    if (! record.has_value())
        return false;

    loadAndSendEditBuffer ([this, &record] { selectEditBuffer (*record); });
    return true;
}

bool MainComp::loadProgramIntoSlotFrom (int bank, int slot, const juce::File& file)
{
    // Bank and slot are both checked before storeProgramData indexes them, and a running transfer
    // is refused afterwards.
    if (! juce::isPositiveAndBelow (bank, midiCntrState->programBanks.size())
        || ! juce::isPositiveAndBelow (slot, ProgramRecord::slotsPerBank) || transfers->refusesBankWrite())
        return false;

    auto record = readProgramFile (file);

    if (! record.has_value())
        return false;

    midiCntrState->storeProgramData (true, bank, slot, record->getRawDataPointer(), record->size());
    return true;
}

bool MainComp::loadProgramBankFrom (int bank, const juce::File& file)
{
    if (! juce::isPositiveAndBelow (bank, midiCntrState->programBanks.size()) || transfers->refusesBankWrite())
        return false;

    // A separate loader from the dialog's member fileLoader; it only decodes the file.
    FileLoader loader (midiCntrState->platform.settingsFolder());
    const auto outcome = loader.loadProgramBankFrom (file.getFullPathName());

    // For every outcome but loaded, the loader's refusal text is shown and the bank is left
    // untouched.
    if (outcome != FileLoader::Outcome::loaded)
    {
        showMessage (loader.refusal);
        return false;
    }

    // Values are held to their ranges before the lock is taken, so the lock covers only the copy
    // into the bank.
    ProgramFiles::holdToRanges (loader.decoded);
    {
        const StateLock::ScopedLockType sl (midiCntrState->stateLock);
        ProgramRecord::assignInPlace (midiCntrState->programBanks[bank]->data, loader.decoded);
    }

    // Posted after the lock is released, once the bank holds the new data.
    midiCntrState->postEvent (MidiCntrEvent::programStored);
    return true;
}

// Shared by both single program loads: it yields nullopt after showing the refusal, or the decoded
// record held to its ranges.
std::optional<juce::Array<juce::uint8>> MainComp::readProgramFile (const juce::File& file)
{
    FileLoader loader (midiCntrState->platform.settingsFolder());
    const auto outcome = loader.loadSingleProgramFrom (file.getFullPathName());

    if (outcome != FileLoader::Outcome::loaded)
    {
        showMessage (loader.refusal);
        return std::nullopt;
    }

    ProgramFiles::holdToRanges (loader.decoded);
    return loader.decoded;
}
