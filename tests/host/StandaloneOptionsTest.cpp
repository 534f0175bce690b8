#include "core/StateChunks.h"
#include "model/ProgramRecord.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WindowPinger.h"
#include "tests/support/XTestInput.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
constexpr double deadlineMs = 60000.0;
const juce::String menuName ("menu");   // what the framework calls a popup menu's window

// An app in a process of its own, its output in a log file. Ended at the end, as a logout ends it.
class AppProcess
{
public:
    AppProcess (const juce::File& app, const juce::StringPairArray& environment, const juce::File& log)
    {
        std::vector<std::string> entries;
        for (auto** entry = environ; *entry != nullptr; ++entry)
            if (! environment.containsKey (juce::String (*entry).upToFirstOccurrenceOf ("=", false, false)))
                entries.emplace_back (*entry);
        for (const auto& key : environment.getAllKeys())
            entries.push_back ((key + "=" + environment[key]).toStdString());

        std::vector<char*> envp;
        for (auto& entry : entries)
            envp.push_back (entry.data());
        envp.push_back (nullptr);

        auto path = app.getFullPathName().toStdString();
        char* argv[] = { path.data(), nullptr };

        posix_spawn_file_actions_t output;
        posix_spawn_file_actions_init (&output);
        posix_spawn_file_actions_addopen (&output, STDOUT_FILENO, log.getFullPathName().toRawUTF8(),
                                          O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2 (&output, STDOUT_FILENO, STDERR_FILENO);
        if (posix_spawn (&pid, path.c_str(), &output, nullptr, argv, envp.data()) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy (&output);
    }

    ~AppProcess()
    {
        if (! isRunning())
            return;
        kill (pid, SIGTERM);
        const auto start = juce::Time::getMillisecondCounterHiRes();
        while (isRunning() && juce::Time::getMillisecondCounterHiRes() - start < deadlineMs)
            juce::Thread::sleep (20);
        if (isRunning())
        {
            kill (pid, SIGKILL);
            waitpid (pid, &status, 0);
        }
    }

    pid_t id() const noexcept { return pid; }

    bool isRunning()
    {
        if (pid > 0 && ! ended && waitpid (pid, &status, WNOHANG) == pid)
            ended = true;
        return pid > 0 && ! ended;
    }

    juce::String howItEnded() const
    {
        if (pid <= 0)
            return "it did not start";
        if (WIFSIGNALED (status))
            return "exit signal " + juce::String (WTERMSIG (status)) + " (" + juce::String (strsignal (WTERMSIG (status))) + ")";
        return "exit code " + juce::String (WEXITSTATUS (status));
    }

private:
    pid_t pid = -1;
    int status = 0;
    bool ended = false;

    JUCE_DECLARE_NON_COPYABLE (AppProcess)
};

// The top-level windows a process shows on the X server, found as a window manager finds them, on
// a connection of the test's own.
class ProcessWindows
{
public:
    explicit ProcessWindows (pid_t processId)
        : display (XOpenDisplay (nullptr)), pid (processId),
          pidAtom (display != nullptr ? XInternAtom (display, "_NET_WM_PID", False) : None)
    {
    }

    ~ProcessWindows()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    // The process's mapped top-level window of that name.
    std::optional<Window> find (const juce::String& name)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (display == nullptr || XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
            return std::nullopt;

        std::optional<Window> found;
        for (unsigned int i = 0; i < count && ! found; ++i)
            if (isMapped (children[i]) && processOf (children[i]) == pid && nameOf (children[i]) == name)
                found = children[i];
        if (children != nullptr)
            XFree (children);
        return found;
    }

    juce::Rectangle<int> boundsOf (Window window)
    {
        XWindowAttributes attributes {};
        if (display == nullptr || XGetWindowAttributes (display, window, &attributes) == 0)
            return {};
        return { attributes.x, attributes.y, attributes.width, attributes.height };
    }

    // What the window shows on the screen.
    juce::Image pictureOf (Window window)
    {
        const auto bounds = boundsOf (window);
        auto* shot = bounds.isEmpty() ? nullptr
                                      : XGetImage (display, window, 0, 0, (unsigned int) bounds.getWidth(),
                                                   (unsigned int) bounds.getHeight(), AllPlanes, ZPixmap);
        if (shot == nullptr)
            return {};

        juce::Image picture (juce::Image::RGB, bounds.getWidth(), bounds.getHeight(), false);
        for (int y = 0; y < bounds.getHeight(); ++y)
            for (int x = 0; x < bounds.getWidth(); ++x)
                picture.setPixelAt (x, y, juce::Colour ((juce::uint32) XGetPixel (shot, x, y)).withAlpha ((juce::uint8) 255));
        XDestroyImage (shot);
        return picture;
    }

private:
    bool isMapped (Window window)
    {
        XWindowAttributes attributes {};
        return XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable;
    }

    long processOf (Window window)
    {
        const auto value = propertyOf (window, pidAtom, XA_CARDINAL, 1);
        return value.format == 32 && value.items == 1 ? *static_cast<const long*> (value.data.getData()) : -1;
    }

    // The framework writes the name as UTF-8 text, which XFetchName does not read.
    juce::String nameOf (Window window)
    {
        const auto value = propertyOf (window, XA_WM_NAME, AnyPropertyType, 256);
        return value.format == 8 ? juce::String::fromUTF8 (static_cast<const char*> (value.data.getData()), (int) value.items)
                                 : juce::String();
    }

    struct Property
    {
        int format = 0;
        unsigned long items = 0;
        juce::MemoryBlock data;   // Xlib hands 32-bit items over as longs
    };

    Property propertyOf (Window window, Atom name, Atom type, long length)
    {
        Property property;
        Atom actualType = None;
        unsigned long left = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty (display, window, name, 0, length, False, type, &actualType, &property.format,
                                &property.items, &left, &data) == Success && data != nullptr)
            property.data.append (data, property.format == 32 ? property.items * sizeof (long)
                                                               : property.items * (size_t) property.format / 8);
        if (data != nullptr)
            XFree (data);
        return property;
    }

    Display* display;
    pid_t pid;
    Atom pidAtom;

    JUCE_DECLARE_NON_COPYABLE (ProcessWindows)
};

// Where the framework's own file dialog of that size and title has its file name box: the same
// framework code lays a dialog out here.
juce::Point<int> fileNameBoxIn (juce::Rectangle<int> dialog, const juce::String& title, int flags)
{
    juce::Component parent;
    juce::FileBrowserComponent browser (flags, {}, nullptr, nullptr);
    juce::FileChooserDialogBox box (title, {}, browser, false, juce::Colours::black, &parent);
    box.setSize (dialog.getWidth(), dialog.getHeight());
    for (auto* child : browser.getChildren())
        if (auto* fileName = dynamic_cast<juce::TextEditor*> (child))
            return box.getLocalArea (&browser, fileName->getBounds()).getCentre();
    return {};
}

struct Build
{
    const char* name;
    const char* app;
    const char* title;
};

void PrintTo (const Build& build, std::ostream* out)
{
    *out << build.name;
}

// The Standalone app of a build, started as a user starts it, with a home of its own, and its
// Options menu in its own title bar chosen item by item with the mouse and keys of the X server.
class StandaloneOptions : public ::testing::TestWithParam<Build>
{
protected:
    // In the order of the menu.
    enum class Item { audioMidiSettings, saveState, loadState, reset };
    static constexpr const char* itemNames[] { "Audio/MIDI Settings...", "Save current state...",
                                               "Load a saved state...", "Reset to default state" };

    StandaloneOptions()
    {
        scratch.deleteRecursively();
        states.createDirectory();
        home.createDirectory();
        noDesktopTools.createDirectory();
    }

    ::testing::AssertionResult start()
    {
        // The framework asks for a desktop's file dialog by name on PATH: with none, its own shows.
        juce::StringPairArray environment;
        environment.set ("HOME", home.getFullPathName());
        environment.set ("PATH", noDesktopTools.getFullPathName());
        // The C library fills freed memory (with its per-thread cache, which it leaves as it is, off):
        // an object used after its deletion fails at once, not only once its memory is reused.
        environment.set ("GLIBC_TUNABLES", "glibc.malloc.tcache_count=0:glibc.malloc.perturb=165");
        app = std::make_unique<AppProcess> (juce::File (GetParam().app), environment, scratch.getChildFile ("app.log"));
        windows = std::make_unique<ProcessWindows> (app->id());
        lastChosen = "its start";

        if (auto shown = waitForWindow (GetParam().title); ! shown)
            return shown;
        mainWindow = windows->find (GetParam().title).value_or (0);
        pinger = std::make_unique<WindowPinger> ((void*) (juce::pointer_sized_uint) mainWindow);
        if (! pinger->isReady())
            return ::testing::AssertionFailure() << "the X server does not record";
        if (auto answered = answersAPing(); ! answered)
            return answered;
        windowBounds = windows->boundsOf (mainWindow);
        return ::testing::AssertionSuccess();
    }

    // Polls the condition until the deadline; fails at once when the app has died.
    ::testing::AssertionResult waitFor (const std::function<bool()>& condition, const juce::String& awaited,
                                        double timeoutMs = deadlineMs)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        for (;;)
        {
            if (! app->isRunning())
                return ::testing::AssertionFailure() << "the app died after " << lastChosen << ": " << app->howItEnded()
                                                     << ", while waiting for " << awaited;
            if (condition())
                return ::testing::AssertionSuccess();
            if (juce::Time::getMillisecondCounterHiRes() - start >= timeoutMs)
                return ::testing::AssertionFailure() << "still waiting for " << awaited << " after " << lastChosen;
            juce::Thread::sleep (20);
        }
    }

    // Waits for the app's window of that name to show, or (shown false) to go.
    ::testing::AssertionResult waitForWindow (const juce::String& name, bool shown = true, double timeoutMs = deadlineMs)
    {
        return waitFor ([&] { return windows->find (name).has_value() == shown; },
                        "\"" + name + "\" to " + (shown ? "show" : "go"), timeoutMs);
    }

    // Where the app's window of that name is, empty when it has none.
    juce::Rectangle<int> boundsOf (const juce::String& name)
    {
        const auto window = windows->find (name);
        return window ? windows->boundsOf (*window) : juce::Rectangle<int>();
    }

    // A window manager's ping, answered without any further event reaching the app.
    ::testing::AssertionResult answersAPing()
    {
        const auto stamp = ++lastStamp;
        pinger->ping (stamp);
        return waitFor ([this, stamp] { return pinger->answered (stamp); }, "the window to answer a ping");
    }

    // A click on Options in the window's title bar, until its menu shows: the about box that each new
    // editor opens with takes the clicks while it is up.
    ::testing::AssertionResult openTheMenu()
    {
        // JUCE's Options button: (8, 6, 60, titleBarHeight - 8) of the window, with a title bar of 26.
        const auto options = windowBounds.getPosition() + juce::Point<int> (38, 15);
        const auto start = juce::Time::getMillisecondCounterHiRes();
        for (;;)
        {
            input.click (options);
            auto menu = waitForWindow (menuName, true, 3000.0);
            if (menu || ! app->isRunning() || juce::Time::getMillisecondCounterHiRes() - start >= deadlineMs)
                return menu;
        }
    }

    // The pointer onto the menu's first item, then down the menu to the item and Return.
    ::testing::AssertionResult choose (Item item)
    {
        if (auto opened = openTheMenu(); ! opened)
            return opened;
        const auto menu = boundsOf (menuName);
        input.moveTo ({ menu.getCentreX(), menu.getY() + 4 });
        for (int i = 0; i < (int) item; ++i)
            input.pressKey ("Down");
        input.pressReturn();
        lastChosen = itemNames[(int) item];
        return waitForWindow (menuName, false);
    }

    // The framework's own file dialog: the whole path typed over its file name, Return to take the
    // path, Return to accept.
    ::testing::AssertionResult chooseFile (const juce::String& title, int flags, const juce::File& file)
    {
        if (auto shown = waitForWindow (title); ! shown)
            return shown;
        const auto dialog = boundsOf (title);
        input.click (dialog.getPosition() + fileNameBoxIn (dialog, title, flags));
        input.pressKey ("a", true);
        input.type (file.getFullPathName());
        input.pressReturn();
        input.pressReturn();
        return waitForWindow (title, false);
    }

    // The dialogs start on the last file chosen and select it once they have listed its folder,
    // writing its name over whatever was typed meanwhile: each file goes again once the app is done
    // with it, so that there is none to select.
    juce::File nextStateFile()
    {
        return states.getChildFile ("state-" + juce::String (++stateFiles));
    }

    // The state the app saves through its dialog.
    ::testing::AssertionResult saveState (juce::MemoryBlock& saved)
    {
        using Browser = juce::FileBrowserComponent;
        const auto file = nextStateFile();
        if (auto chosen = choose (Item::saveState); ! chosen)
            return chosen;
        const auto flags = Browser::saveMode | Browser::canSelectFiles | Browser::warnAboutOverwriting;
        if (auto named = chooseFile ("Save current state", flags, file); ! named)
            return named;
        if (auto written = waitFor ([&] { return file.existsAsFile(); }, "the state file " + file.getFileName()); ! written)
            return written;
        saved.reset();
        file.loadFileAsData (saved);
        file.deleteFile();
        return answersAPing();
    }

    // A state the app loads through its dialog.
    ::testing::AssertionResult loadState (const juce::MemoryBlock& state)
    {
        using Browser = juce::FileBrowserComponent;
        const auto file = nextStateFile();
        if (! file.replaceWithData (state.getData(), state.getSize()))
            return ::testing::AssertionFailure() << "cannot write " << file.getFullPathName();
        if (auto chosen = choose (Item::loadState); ! chosen)
            return chosen;
        if (auto named = chooseFile ("Load a saved state", Browser::openMode | Browser::canSelectFiles, file); ! named)
            return named;
        auto answered = answersAPing();   // the app read the file as the dialog closed
        file.deleteFile();
        return answered;
    }

    const juce::File scratch = TestEnvironment::home().getChildFile ("standalone");
    const juce::File home = scratch.getChildFile ("home");
    const juce::File states = scratch.getChildFile ("states");
    const juce::File noDesktopTools = scratch.getChildFile ("no-desktop-tools");

    XTestInput input;
    std::unique_ptr<AppProcess> app;
    std::unique_ptr<ProcessWindows> windows;
    std::unique_ptr<WindowPinger> pinger;
    Window mainWindow = 0;
    juce::Rectangle<int> windowBounds;
    juce::String lastChosen;
    unsigned long lastStamp = 0;
    int stateFiles = 0;
};
} // namespace

// Each item does what it says and leaves the app running, its window answering the X server at
// once: the settings dialog opens and closes, a state is saved, loaded back and reset.
TEST_P (StandaloneOptions, EachItemDoesWhatItSays)
{
    ASSERT_TRUE (input.isReady()) << "the X server has no XTEST";
    ASSERT_TRUE (start());

    ASSERT_TRUE (choose (Item::audioMidiSettings));
    ASSERT_TRUE (waitForWindow ("Audio/MIDI Settings"));
    input.pressKey ("Escape");
    ASSERT_TRUE (waitForWindow ("Audio/MIDI Settings", false)) << "Escape did not close it";
    ASSERT_TRUE (answersAPing());

    juce::MemoryBlock defaults;
    ASSERT_TRUE (saveState (defaults));
    ASSERT_EQ (defaults.getSize(), (size_t) (StateChunks::bankChunkSize + StateChunks::editSectionSize));

    // The same state with its first host program renamed.
    auto renamed = defaults;
    const char newName[] = "Loaded Back Ok  ";
    static_assert (sizeof (newName) - 1 == ProgramRecord::nameLength);
    renamed.copyFrom (newName, StateChunks::bankHeaderSize + ProgramRecord::nameOffset, ProgramRecord::nameLength);

    // Twice: the second reset deletes an editor that the first one made.
    for (const juce::String round : { "1", "2" })
    {
        SCOPED_TRACE ("round " + round);
        ASSERT_TRUE (loadState (renamed));
        juce::MemoryBlock reloaded;
        ASSERT_TRUE (saveState (reloaded));
        EXPECT_TRUE (reloaded == renamed) << "the state saved after loading is not the state loaded";

        ASSERT_TRUE (choose (Item::reset));
        ASSERT_TRUE (answersAPing());
        ASSERT_TRUE (waitFor ([this] { return windows->boundsOf (mainWindow) == windowBounds; }, "the window at its first size"));
        juce::MemoryBlock afterReset;
        ASSERT_TRUE (saveState (afterReset));
        EXPECT_TRUE (afterReset == defaults) << "the state saved after the reset is not the default state";
    }

    // The window as the resets left it, for a person to look at.
    saveScreenshot (windows->pictureOf (mainWindow), juce::File (VORLAN_ARTIFACT_DIR),
                    "StandaloneAfterReset" + juce::String (GetParam().name) + ".png");
}

INSTANTIATE_TEST_SUITE_P (Builds, StandaloneOptions,
                          ::testing::Values (Build { "Full", VORLAN_FULL_STANDALONE, "Vorlan Viroduv" },
                                             Build { "Control", VORLAN_CONTROL_STANDALONE, "Vorlan Viroduv Control" }),
                          [] (const ::testing::TestParamInfo<Build>& build) { return std::string (build.param.name); });
