/*
 * Loads the bank image only from a file of exactly one image's size, and moves any other file
 * aside.
 */
#include "core/BankFile.h"

#include "model/BankImage.h"

namespace BankFile
{
Loaded load (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    juce::MemoryBlock bytes;

    // The size is checked again after reading, so a read that comes up short is rejected too.
    if (file.getSize() == BankImage::size && file.loadFileAsData (bytes) && bytes.getSize() == (size_t) BankImage::size)
        return { std::move (bytes), true };

    const auto kept = file.getSiblingFile (file.getFileNameWithoutExtension() + "-rejected" + file.getFileExtension())
                          .getNonexistentSibling (true);
    return { std::nullopt, file.moveFileTo (kept) };
}
}
