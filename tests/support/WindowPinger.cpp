/*
 * Sends window-manager pings to a window over a test-owned X connection and watches, through the
 * RECORD extension, for the SendEvent requests its client makes in reply. Connections owns three
 * displays: sender carries pings and server grabs, control creates, syncs and frees the recording
 * context, and recording receives intercepted requests into the answers set. The constructor sets
 * ready only once every step has worked. ping, pingWhileHoldingTheServer and answered read the
 * atoms and context it made, so they rely on that. The static helpers open short-lived connections
 * of their own to inspect window trees and geometry.
 */
#include "tests/support/WindowPinger.h"

#include "tests/support/FrameworkDisplay.h"
#include "tests/support/PumpUntil.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>

#include <algorithm>
#include <set>
#include <vector>

// One connection sends, one sets the recording up, one receives what is recorded.
struct WindowPinger::Connections
{
    ~Connections()
    {
        // A zero context means construction stopped early, so there is nothing to disable or free.
        if (context != 0)
        {
            XRecordDisableContext (control, context);
            XRecordFreeContext (control, context);
            XSync (control, False);
        }
        // A display that failed to open is null and is skipped.
        for (auto* display : { sender, control, recording })
            if (display != nullptr)
                XCloseDisplay (display);
    }

    // Each answer's stamp: the framework sends the ping back whole.
    static void takeRecorded (XPointer closure, XRecordInterceptData* data)
    {
        // closure is the Connections pointer the constructor passed when enabling the context.
        auto& self = *reinterpret_cast<Connections*> (closure);
        // data_len counts 4-byte units, so this checks that a whole SendEvent request is present
        // before the cast reads it.
        if (data->category == XRecordFromClient && data->data_len * 4 >= sz_xSendEventReq)
        {
            const auto& request = *reinterpret_cast<const xSendEventReq*> (data->data);
            const auto& message = request.event.u.clientMessage;
            // The 0x7f mask drops the top bit of the event type, which marks an event as sent, so
            // the match holds either way; longs0 and longs1 are the places where send() put the
            // ping atom and the stamp.
            if (request.reqType == X_SendEvent && (request.event.u.u.type & 0x7f) == ClientMessage
                && message.u.l.type == self.protocols && (CARD32) message.u.l.longs0 == self.pingAtom)
                self.answers.insert ((CARD32) message.u.l.longs1);
        }
        // Every intercepted record is freed, whether it matched or not.
        XRecordFreeData (data);
    }

    Display* sender = XOpenDisplay (nullptr);
    Display* control = XOpenDisplay (nullptr);
    Display* recording = XOpenDisplay (nullptr);
    // Zero until a context is made; the destructor and ready both test it.
    XRecordContext context = 0;
    Atom protocols = 0, pingAtom = 0;
    std::set<unsigned long> answers;
};

WindowPinger::WindowPinger (void* nativeWindow)
    : window ((unsigned long) (juce::pointer_sized_uint) nativeWindow), x (std::make_unique<Connections>())
{
    // The version query fails where the server lacks RECORD.
    int major = 0, minor = 0;
    if (x->sender == nullptr || x->control == nullptr || x->recording == nullptr
        || XRecordQueryVersion (x->control, &major, &minor) == 0)
        return;

    // Looked up once, both to build pings and to recognise the answers.
    x->protocols = XInternAtom (x->sender, "WM_PROTOCOLS", False);
    x->pingAtom = XInternAtom (x->sender, "_NET_WM_PING", False);

    // The client that made the window: its events sent are recorded.
    XRecordClientSpec client = window;
    auto* range = XRecordAllocRange();
    if (range == nullptr)
        return;
    // Only SendEvent requests are intercepted, the only kind takeRecorded matches.
    range->core_requests.first = range->core_requests.last = X_SendEvent;
    x->context = XRecordCreateContext (x->control, 0, &client, 1, &range, 1);
    XFree (range);
    // The sync makes the context exist on the server before the recording connection enables it.
    XSync (x->control, False);

    // The async enable returns at once; recorded data is only handed to takeRecorded when
    // answered() processes replies, on the thread that calls it.
    ready = x->context != 0
         && XRecordEnableContextAsync (x->recording, x->context, Connections::takeRecorded, (XPointer) x.get()) != 0;
}

WindowPinger::~WindowPinger() = default;

void* WindowPinger::windowOfAnotherClientIn (void* nativeWindow)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return nullptr;

    // A window's id carries the client that made it above its lowest 18 bits at least: ids have 29
    // bits, and a server takes at most 2048 clients.
    const auto clientOf = [] (Window w) { return w >> 18; };
    const auto outer = (Window) (juce::pointer_sized_uint) nativeWindow;
    // Breadth-first walk: the vector grows while it is walked by index, since inserting would
    // invalidate iterators, so every descendant is queried in turn.
    std::vector<Window> inside { outer };
    for (size_t i = 0; i < inside.size(); ++i)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, inside[i], &root, &parent, &children, &count) != 0 && children != nullptr)
        {
            inside.insert (inside.end(), children, children + count);
            XFree (children);
        }
    }
    XCloseDisplay (display);

    // outer comes first and always shares its own client. Example: outer 0x3400005 gives client
    // 0xD0, a child 0x4200002 gives 0x108, so that child is returned.
    const auto other = std::find_if (inside.begin(), inside.end(), [&] (Window w) { return clientOf (w) != clientOf (outer); });
    return other != inside.end() ? (void*) (juce::pointer_sized_uint) *other : nullptr;
}

void WindowPinger::send (unsigned long stamp)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = x->protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) x->pingAtom;
    event.xclient.data.l[1] = (long) stamp;
    event.xclient.data.l[2] = (long) window;
    // With an empty event mask the server delivers the event to the client that created the
    // destination window.
    XSendEvent (x->sender, window, False, NoEventMask, &event);
}

bool WindowPinger::fitsItsParent (void* nativeWindow)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;

    const auto sizeOf = [display] (Window w)
    {
        Window root = 0;
        int x = 0, y = 0;
        unsigned int width = 0, height = 0, border = 0, depth = 0;
        XGetGeometry (display, w, &root, &x, &y, &width, &height, &border, &depth);
        return std::pair (width, height);
    };
    const auto window = (Window) (juce::pointer_sized_uint) nativeWindow;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    const auto found = XQueryTree (display, window, &root, &parent, &children, &count) != 0;
    if (children != nullptr)
        XFree (children);
    // A window whose parent is the root is not embedded, so it never counts as fitting; a failed
    // XGetGeometry leaves both sizes at zero.
    const auto fits = found && parent != root && sizeOf (window) == sizeOf (parent);
    XCloseDisplay (display);
    return fits;
}

void WindowPinger::ping (unsigned long stamp)
{
    send (stamp);
    XSync (x->sender, False);
}

void WindowPinger::pingWhileHoldingTheServer (unsigned long stamp, int holdMs)
{
    // The grab is synced before sleeping, so other clients' requests wait the whole holdMs and the
    // ping is queued while the server is still held.
    XGrabServer (x->sender);
    XSync (x->sender, False);
    juce::Thread::sleep (holdMs);
    send (stamp);
    XUngrabServer (x->sender);
    XSync (x->sender, False);
}

bool WindowPinger::answered (unsigned long stamp)
{
    XSync (x->control, False);   // a round trip of its own: the server then sends what it has recorded
    // Runs takeRecorded on this thread for each record received so far.
    XRecordProcessReplies (x->recording);
    return x->answers.count (stamp) > 0;
}

::testing::AssertionResult answersAfterARead (WindowPinger& pinger, juce::ComponentPeer& window, unsigned long stamp,
                                              const std::function<void()>& readFirst)
{
    // A failure to settle is returned as it is.
    if (auto rest = frameworkdisplay::waitForPaintsDone (window); ! rest)
        return rest;
    pinger.ping (stamp);
    // Without the ping already in the framework's connection, readFirst would find nothing to
    // read.
    if (! frameworkdisplay::holdsWhatWasSent())
        return ::testing::AssertionFailure() << "the ping never reached the window's connection";
    readFirst();
    return pumpUntil ([&] { return pinger.answered (stamp); }, "the ping's answer");
}
