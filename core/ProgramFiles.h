#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The program files the user keeps: a single-program file (one edit-buffer or program dump
// message) and a program bank file (128 program dumps, each followed by its name message).
// Pure functions over bytes, safe on any thread; they never read outside the bytes given.
namespace ProgramFiles
{
    constexpr int minimumSize = 10;                   // anything shorter holds no program
    constexpr juce::int64 maximumSize = 1 << 20;      // larger files are refused unread
    constexpr int bankFileSize = 128 * (228 + 24);    // 32,256 bytes

    // The program name a file name gives: the text before its first '.', cut to 16 characters
    // and padded with spaces.
    juce::String programNameFromFileName (const juce::String& fileName);

    // What keeps bytes from being a single-program file.
    enum class SingleProgramFault { none, empty, noProgramDump, notAProgramCommand, moreThanOneProgram, trailingBytes };

    // A single-program file is exactly one edit-buffer dump (226 bytes) or program dump (228 bytes)
    // of command 02, 03 or 0A, optionally followed by its name message (24 bytes), and nothing else;
    // every byte between a message's F0 and F7 is a data byte (below 0x80).
    SingleProgramFault checkSingleProgram (const juce::uint8* bytes, int size);

    // The 208-byte record of a single-program file; nothing unless checkSingleProgram finds no
    // fault. The name comes from the file name.
    std::optional<juce::Array<juce::uint8>> readSingleProgram (const juce::uint8* bytes, int size,
                                                               const juce::String& fileName);

    // The 128 records (26,624 bytes) of a program bank file: the n-th program dump (228 bytes) with
    // the n-th name message (24 bytes). Only the lengths and where F0 and F7 stand tell them apart:
    // the header bytes (command, bank and program) may be anything another writer put there.
    // Nothing unless there are exactly 128 of each.
    std::optional<juce::Array<juce::uint8>> readProgramBank (const juce::uint8* bytes, int size);

    // The program bank file of a bank's records (0 where they are short) as synthesizer bank 0 to 3.
    // Name bytes keep their low 7 bits, so the file stays valid system-exclusive.
    juce::MemoryBlock writeProgramBank (const juce::Array<juce::uint8>& bankData, int bank);

    // The single-program file of a record: its edit-buffer dump (226 bytes); the name is not in it.
    juce::MemoryBlock writeSingleProgram (const juce::Array<juce::uint8>& record);

    // Parameter and step values above their range maximum are held to it, so a file never hands
    // the host a value above 1.0 or the synthesizer one it cannot take. Names are left alone.
    void holdToRanges (juce::Array<juce::uint8>& records);
}
