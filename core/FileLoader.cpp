/*
 * Loads a program or a program bank from a file the user picks. browseForFile opens an
 * asynchronous dialog of the chosen kind and stores the picked path. loadSingleProgramFrom or
 * loadProgramBankFrom then reads the file through readChosenFile and decodes it with ProgramFiles.
 * Every load clears decoded first, and on refusal leaves a reason for the user in refusal through
 * refuse. Callers read the public fields (fileBytes, path, decoded, name, refusal) once the
 * outcome comes back.
 */
#include "core/FileLoader.h"

#include "core/BoundedFileRead.h"

namespace
{
// Turns a fault from checkSingleProgram into refusal text; noProgramDump, none and any other value
// fall through to the default sentence below.
juce::String singleProgramRefusal (ProgramFiles::SingleProgramFault fault)
{
    using Fault = ProgramFiles::SingleProgramFault;

    switch (fault)
    {
        case Fault::empty:              return "Not loaded: the file is empty.";
        case Fault::notAProgramCommand: return "Not loaded: the file's message is not a program dump.";
        case Fault::moreThanOneProgram: return "Not loaded: the file holds more than one program.";
        case Fault::trailingBytes:      return "Not loaded: other bytes follow the program dump.";
        case Fault::noProgramDump:
        case Fault::none:               break;
    }

    return "Not loaded: the file does not begin with a program dump.";
}
}

FileLoader::FileLoader (const juce::File& folder)
    : startFolder (folder)
{
}

void FileLoader::browseForFile (int kind, std::function<void (bool)> onChosen)
{
    // Cleared on each call so that wildcards from an earlier kind do not pile up; a kind other
    // than singleProgram or programBank leaves it empty and the filter blank.
    wildcards.clear();

    if (kind == singleProgram)
    {
        title = "Load Single Viroduv Program";
        wildcards.addArray ({ "*.evp", "*.syx" });
    }
    else if (kind == programBank)
    {
        title = "Load Viroduv Program Bank";
        wildcards.addArray ({ "*.ebp", "*.syx" });
    }

    // Joined with semicolons, so a single program gives the filter "*.evp;*.syx;".
    juce::String filter;
    for (const auto& pattern : wildcards)
        filter << pattern << ";";

    // Replacing chooser destroys any earlier one and, with it, its open dialog; the lambda
    // captures this, so the loader must outlive the dialog.
    chooser = std::make_unique<juce::FileChooser> (title, startFolder, filter, true, false, nullptr);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [this, onChosen = std::move (onChosen)] (const juce::FileChooser& fc)
                          {
                              const auto chosen = fc.getResult();

                              // A cancelled dialog yields a default File, which leaves path as it
                              // was and reports false.
                              if (chosen != juce::File())
                                  path = chosen.getFullPathName();

                              if (onChosen != nullptr)
                                  onChosen (chosen != juce::File());
                          });
}

juce::Array<juce::uint8> FileLoader::readFileData (const juce::String& pathToRead)
{
    readChosenFile (pathToRead);
    return fileBytes;
}

void FileLoader::loadSingleProgram (std::function<void (Outcome)> onDone)
{
    browseForFile (singleProgram, [this, onDone = std::move (onDone)] (bool chosen)
    {
        // path was set in browseForFile's callback just before this runs, so it names the chosen
        // file.
        const auto outcome = chosen ? loadSingleProgramFrom (path) : Outcome::cancelled;
        if (onDone != nullptr)
            onDone (outcome);
    });
}

void FileLoader::loadProgramBank (std::function<void (Outcome)> onDone)
{
    browseForFile (programBank, [this, onDone = std::move (onDone)] (bool chosen)
    {
        const auto outcome = chosen ? loadProgramBankFrom (path) : Outcome::cancelled;
        if (onDone != nullptr)
            onDone (outcome);
    });
}

FileLoader::Outcome FileLoader::readChosenFile (const juce::String& pathToRead)
{
    // Reset first so that every refused read leaves fileBytes empty and no stale reason from an
    // earlier load.
    fileBytes.clear();
    refusal = {};

    // An empty or relative path is refused before a juce::File is built from it.
    if (! juce::File::isAbsolutePath (pathToRead) || ! juce::File (pathToRead).exists())
        return refuse (Outcome::rejected, "Not loaded: the file cannot be read.");

    // Told before opening: opening a pipe waits for a writer, and the window with it.
    if (! BoundedFileRead::isRegularFile (juce::File (pathToRead)))
        return refuse (Outcome::rejected, "Not loaded: this is not a plain file (a folder, a pipe or a device).");

    // One bounded read: the size a file reports can change while it is read.
    const auto contents = BoundedFileRead::readAtMost (juce::File (pathToRead), ProgramFiles::maximumSize);

    if (! contents)
        return refuse (Outcome::rejected, "Not loaded: the file cannot be read.");

    // Only a block above maximumSize counts as too large; one of exactly maximumSize bytes loads.
    if ((juce::int64) contents->getSize() > ProgramFiles::maximumSize)
        return refuse (Outcome::tooLarge, "Not loaded: the file is larger than 1 MB.");

    fileBytes = { static_cast<const juce::uint8*> (contents->getData()), (int) contents->getSize() };
    return Outcome::loaded;
}

// Records the reason and hands the outcome back, so callers can refuse in one return statement.
FileLoader::Outcome FileLoader::refuse (Outcome outcome, const juce::String& why)
{
    refusal = why;
    return outcome;
}

FileLoader::Outcome FileLoader::loadSingleProgramFrom (const juce::String& pathToRead)
{
    // Cleared before reading so that every early return leaves decoded and name empty.
    decoded.clear();
    name = {};

    if (const auto read = readChosenFile (pathToRead); read != Outcome::loaded)
        return read;

    if (const auto fault = ProgramFiles::checkSingleProgram (fileBytes.getRawDataPointer(), fileBytes.size());
        fault != ProgramFiles::SingleProgramFault::none)
        return refuse (Outcome::rejected, singleProgramRefusal (fault));

    const auto fileName = juce::File (pathToRead).getFileName();
    // Reached only after checkSingleProgram found no fault in the same bytes.
    decoded = *ProgramFiles::readSingleProgram (fileBytes.getRawDataPointer(), fileBytes.size(), fileName);
    // The name comes from the file's name, not from its bytes.
    name = ProgramFiles::programNameFromFileName (fileName);
    return Outcome::loaded;
}

FileLoader::Outcome FileLoader::loadProgramBankFrom (const juce::String& pathToRead)
{
    decoded.clear();

    if (const auto read = readChosenFile (pathToRead); read != Outcome::loaded)
        return read;

    const auto records = ProgramFiles::readProgramBank (fileBytes.getRawDataPointer(), fileBytes.size());

    if (! records)
        return refuse (Outcome::rejected, "Not loaded: a bank file holds 128 programs, each followed by its name.");

    decoded = *records;
    return Outcome::loaded;
}
