#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A program bank: 128 program records one after another, plus an edit buffer of one record.
// A plain holder that is never shown. Writes overwrite in place once the bank is full, so readers
// on other threads never see the arrays reallocate.
class Bank_Program : public juce::Component
{
public:
    explicit Bank_Program (const juce::String& bankName);
    ~Bank_Program() override = default;

    // Every slot and the edit buffer become the init record. A full bank keeps its size and
    // storage throughout. Callers hold stateLock when other threads may write the bank.
    void initializeBank();

    juce::String getProgramName (int slot) const;
    void setProgramName (int slot, const juce::String& newName);
    juce::String getEditBufferName() const;

    // Byte i of bytes goes to 208 * slot + i: 192 bytes keep the slot's name, 208 replace the record.
    void setProgram (int slot, const juce::Array<juce::uint8>& bytes);

    // Byte i of bytes goes to edit-buffer position i: 192 bytes keep the edit buffer's name.
    void setEditBuffer (const juce::Array<juce::uint8>& bytes);

    // The same with the record at start of source (fewer bytes where source ends; a negative start
    // counts as 0), copied without a copy of its own: the audio thread selects programs.
    void setEditBufferFrom (const juce::Array<juce::uint8>& source, int start);

    // Copies the edit buffer (0 where it is short) into the slot and returns those 208 bytes.
    juce::MemoryBlock storeEditBuffer (int slot);

    // The 208 bytes of a slot, fewer where the data end earlier.
    juce::Array<juce::uint8> getProgram (int slot) const;

    // The 128 records become bank 0 to 3 of factory set 1 to 3; name and edit buffer stay.
    // Other numbers change nothing. Callers hold stateLock when other threads may write the bank.
    void loadFactoryBank (int set, int bank);

    // The same from a BankImage in memory of at least BankImage::size bytes.
    void loadFromImage (int bank, const juce::uint8* image);

    // The name code of a one-character text: its code point when 20 to 159, else 32.
    static int nameCharCode (const juce::String& text);

    juce::String name;
    juce::Array<juce::uint8> data;
    juce::Array<juce::uint8> editBuffer;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Bank_Program)
};
