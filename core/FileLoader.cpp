#include "core/FileLoader.h"

#include "core/BoundedFileRead.h"

FileLoader::FileLoader (const juce::File& folder)
    : startFolder (folder)
{
}

void FileLoader::browseForFile (int kind, std::function<void (bool)> onChosen)
{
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

    juce::String filter;
    for (const auto& pattern : wildcards)
        filter << pattern << ";";

    chooser = std::make_unique<juce::FileChooser> (title, startFolder, filter, true, false, nullptr);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [this, onChosen = std::move (onChosen)] (const juce::FileChooser& fc)
                          {
                              const auto chosen = fc.getResult();

                              if (chosen != juce::File())
                                  path = chosen.getFullPathName();

                              if (onChosen != nullptr)
                                  onChosen (chosen != juce::File());
                          });
}

juce::Array<juce::uint8> FileLoader::readFileData (const juce::String& pathToRead)
{
    fileBytes.clear();

    if (pathToRead.isEmpty() || ! juce::File::isAbsolutePath (pathToRead))
        return {};

    const auto contents = BoundedFileRead::readAtMost (juce::File (pathToRead), ProgramFiles::maximumSize);

    if (! contents || (juce::int64) contents->getSize() > ProgramFiles::maximumSize)
        return {};

    return { static_cast<const juce::uint8*> (contents->getData()), (int) contents->getSize() };
}

void FileLoader::loadSingleProgram (std::function<void (Outcome)> onDone)
{
    browseForFile (singleProgram, [this, onDone = std::move (onDone)] (bool chosen)
    {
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
    decoded.clear();
    fileBytes.clear();

    if (! juce::File::isAbsolutePath (pathToRead))
        return Outcome::rejected;

    // One bounded read: the size a device or a pipe reports says nothing.
    const auto contents = BoundedFileRead::readAtMost (juce::File (pathToRead), ProgramFiles::maximumSize);

    if (! contents)
        return Outcome::loaded;     // nothing read: the decoder rejects it

    if ((juce::int64) contents->getSize() > ProgramFiles::maximumSize)
        return Outcome::tooLarge;

    fileBytes = { static_cast<const juce::uint8*> (contents->getData()), (int) contents->getSize() };
    return Outcome::loaded;
}

FileLoader::Outcome FileLoader::loadSingleProgramFrom (const juce::String& pathToRead)
{
    name = {};

    if (const auto read = readChosenFile (pathToRead); read != Outcome::loaded)
        return read;

    const auto fileName = juce::File (pathToRead).getFileName();
    const auto record = ProgramFiles::readSingleProgram (fileBytes.getRawDataPointer(), fileBytes.size(), fileName);

    if (! record)
        return Outcome::rejected;

    decoded = *record;
    name = ProgramFiles::programNameFromFileName (fileName);
    return Outcome::loaded;
}

FileLoader::Outcome FileLoader::loadProgramBankFrom (const juce::String& pathToRead)
{
    if (const auto read = readChosenFile (pathToRead); read != Outcome::loaded)
        return read;

    const auto records = ProgramFiles::readProgramBank (fileBytes.getRawDataPointer(), fileBytes.size());

    if (! records)
        return Outcome::rejected;

    decoded = *records;
    return Outcome::loaded;
}
