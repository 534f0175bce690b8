#include "core/SafeFileWrite.h"

namespace SafeFileWrite
{
bool replaceContents (const juce::File& target, const juce::MemoryBlock& bytes, size_t bufferSize)
{
    if (target.isDirectory() || target.getParentDirectory().createDirectory().failed())
        return false;

    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    const auto& file = temporary.getFile();

    {
        juce::FileOutputStream out (file, bufferSize);

        if (! out.openedOk() || ! out.write (bytes.getData(), bytes.getSize()))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    // A short write at the final flush sets no error status; the size tells.
    if (file.getSize() != (juce::int64) bytes.getSize())
        return false;

    return file.replaceFileIn (target);
}

void removeLeftovers (const juce::File& target, juce::RelativeTime minimumAge)
{
    // The framework names them "." + name + "_temp" + hex digits + extension beside the target.
    const auto pattern = "." + target.getFileNameWithoutExtension() + "_temp*" + target.getFileExtension();
    const auto cutOff = juce::Time::getCurrentTime() - minimumAge;

    for (const auto& file : target.getParentDirectory().findChildFiles (juce::File::findFiles, false, pattern))
        if (file.getLastModificationTime() < cutOff)
            file.deleteFile();
}
}
