#include "core/SettingsFolderLock.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/file.h>
 #include <unistd.h>
#endif

#if JUCE_WINDOWS
// A named mutex there: the name stands for the folder.
SettingsFolderLock::SettingsFolderLock (const juce::File& folder, int waitMs)
    : lock ("VorlanPrefs-" + juce::String::toHexString (folder.getFullPathName().toLowerCase().hashCode64()))
{
    held = folder != juce::File() && lock.enter (waitMs);
}

SettingsFolderLock::~SettingsFolderLock()
{
    if (held)
        lock.exit();
}

bool SettingsFolderLock::isHeld() const { return held; }

#else
namespace
{
const juce::String lockFileName (".vorlan-lock");
constexpr int retryMs = 2;
}

// flock locks belong to the open file, not to the process: two holders in one process exclude
// each other too, and one letting go never frees another's lock.
SettingsFolderLock::SettingsFolderLock (const juce::File& folder, int waitMs)
{
    if (folder == juce::File() || folder.createDirectory().failed())
        return;

    handle = open (folder.getChildFile (lockFileName).getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);

    if (handle < 0)
        return;

    const auto start = juce::Time::getMillisecondCounter();

    for (;;)
    {
        if (flock (handle, LOCK_EX | LOCK_NB) == 0)
            return;

        if ((errno != EWOULDBLOCK && errno != EINTR) || (int) (juce::Time::getMillisecondCounter() - start) >= waitMs)
            break;

        juce::Thread::sleep (retryMs);
    }

    close (handle);
    handle = -1;
}

SettingsFolderLock::~SettingsFolderLock()
{
    // Closing the file lets go of the lock.
    if (handle >= 0)
        close (handle);
}

bool SettingsFolderLock::isHeld() const { return handle >= 0; }
#endif
