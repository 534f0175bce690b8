#pragma once

#include "core/ProgramFiles.h"

#include <juce_gui_basics/juce_gui_basics.h>

// One load of a program or a program bank from a file the user picks. Message thread only. The
// owner keeps it while its dialog is open; destroying it closes the dialog without a callback.
class FileLoader
{
public:
    enum Kind { singleProgram = 1, programBank = 3 };
    enum class Outcome { loaded, cancelled, rejected, tooLarge };

    explicit FileLoader (const juce::File& startFolder);

    // Opens the open-file dialog of that kind and returns at once; onChosen(true) follows once
    // path holds the chosen file, onChosen(false) when the user cancelled.
    void browseForFile (int kind, std::function<void (bool)> onChosen);

    // The whole file; empty for an empty path, a missing file, anything but a plain file, a file
    // that cannot be read or one larger than ProgramFiles::maximumSize.
    juce::Array<juce::uint8> readFileData (const juce::String& pathToRead);

    // The dialog of kind 1, then loadSingleProgramFrom the chosen file.
    void loadSingleProgram (std::function<void (Outcome)> onDone);

    // The dialog of kind 3, then loadProgramBankFrom the chosen file.
    void loadProgramBank (std::function<void (Outcome)> onDone);

    // On loaded, decoded holds the 208-byte record and name the program's name; otherwise
    // decoded is empty and refusal says why.
    Outcome loadSingleProgramFrom (const juce::String& pathToRead);

    // On loaded, decoded holds the 26,624 bytes of the bank's records; otherwise it is empty
    // and refusal says why.
    Outcome loadProgramBankFrom (const juce::String& pathToRead);

    juce::Array<juce::uint8> decoded;
    juce::Array<juce::uint8> fileBytes;
    juce::String path;
    juce::String name;
    juce::String refusal;       // why the last load was refused, in the user's words
    juce::String title;
    juce::StringArray wildcards;

private:
    // Reads the file into fileBytes (empty unless loaded); rejected for a path that is not
    // absolute, a missing or unreadable file or anything but a plain file, which is never opened;
    // tooLarge for a file above ProgramFiles::maximumSize. Sets refusal unless loaded.
    Outcome readChosenFile (const juce::String& pathToRead);

    Outcome refuse (Outcome outcome, const juce::String& why);

    juce::File startFolder;
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileLoader)
};
