#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#if JUCE_LINUX
 #include <linux/capability.h>
 #include <sys/syscall.h>
#endif

// Makes a folder read-only for the calling thread, even when the tests run as root (which would
// otherwise write anyway): the thread gives up its permission override while the object lives.
class ScopedReadOnlyFolder
{
public:
    explicit ScopedReadOnlyFolder (const juce::File& f) : folder (f)
    {
        folder.setReadOnly (true, false);
       #if JUCE_LINUX
        header.version = _LINUX_CAPABILITY_VERSION_3;
        header.pid = 0;
        if (syscall (SYS_capget, &header, saved) == 0)
        {
            __user_cap_data_struct reduced[2] { saved[0], saved[1] };
            reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
            dropped = syscall (SYS_capset, &header, reduced) == 0;
        }
       #endif
    }

    ~ScopedReadOnlyFolder()
    {
       #if JUCE_LINUX
        if (dropped)
            syscall (SYS_capset, &header, saved);
       #endif
        folder.setReadOnly (false, false);
    }

    // False where this system still lets the thread write into the folder.
    bool holds() const
    {
        const auto probe = folder.getChildFile ("probe");
        if (! probe.create().wasOk())
            return true;
        probe.deleteFile();
        return false;
    }

private:
    juce::File folder;
   #if JUCE_LINUX
    __user_cap_header_struct header {};
    __user_cap_data_struct saved[2] {};
    bool dropped = false;
   #endif
};

// Cuts every file write of the process off after `bytes` bytes, as a full disk would.
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        getrlimit (RLIMIT_FSIZE, &previous);
        rlimit limited { bytes, previous.rlim_max };
        setrlimit (RLIMIT_FSIZE, &limited);
    }

    ~ScopedFileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};

// A named pipe that nothing writes to. It counts every reader that opens it and lets it go on to
// an empty read, so that a test of a reader that should never open it fails instead of hanging.
class ScopedNamedPipe
{
public:
    explicit ScopedNamedPipe (const juce::File& f) : file (f)
    {
        file.deleteFile();
        made = mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0;
        releaser = std::thread ([this]
        {
            // A writer's open finds a reader only while one has the pipe open or waits in open().
            while (! stop.wait (20))
                if (const auto fd = open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); fd >= 0)
                {
                    ++readers;
                    close (fd);
                }
        });
    }

    ~ScopedNamedPipe()
    {
        stopWatching();
        file.deleteFile();
    }

    // The readers that opened the pipe; call it once the readers under test have returned.
    int readersSoFar()
    {
        stopWatching();
        return readers;
    }

    const juce::File file;
    bool made = false;

private:
    void stopWatching()
    {
        stop.signal();
        if (releaser.joinable())
            releaser.join();
    }

    juce::WaitableEvent stop;
    std::atomic<int> readers { 0 };
    std::thread releaser;
};
