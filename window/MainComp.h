#pragma once

#include "core/MidiCntrState.h"
#include "model/Syn_Program.h"
#include "pages/EditorPanel.h"
#include "pages/FlashPanel.h"
#include "pages/GLOBAL_Setup.h"
#include "widgets/KeyBrd.h"
#include "window/AboutPanel.h"
#include "window/AppBar.h"
#include "window/BankComp.h"
#include "window/BankPageMenus.h"
#include "window/CommandIds.h"
#include "window/MIDI_Setup.h"
#include "window/MsgCont.h"
#include "window/TransferRunner.h"
#include "window/UpdHostCont.h"
#include "window/WriteSnd.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <deque>
#include <optional>

class FileLoader;
class LCD_Comp;
class SeqPanel;

// The editor's one child: builds the user interface from the controller state it is given, lays it
// out from one scale (the tighter of width / 1607 and height / 860), dispatches the change messages
// of its children and follows the controller state's events on the message thread. Its behaviour is
// split by concern:
//   MainComp.cpp          construction, buildInterface, teardown
//   MainCompLayout.cpp    updateLayout, resized, the front-to-back order and the dialogs' modal state
//   MainCompEvents.cpp    controller events and the refresh from the edit buffer
//   MainCompChanges.cpp   change handling, channel, program and program-list menus
//   MainCompCommands.cpp  button commands, EDIT, FILE and Send menus, copy and paste
//   MainCompFiles.cpp     single-program and program-bank files
//   MainCompOverlays.cpp  showOverlay, the host-slot dialog and the message box
//   MainCompMidiPage.cpp  the MIDI page and the global-settings dialog
//   MainCompSequencer.cpp the sequencer page's construction, layout, changes and values
//   MainCompEditorPage.cpp the editor page, its inset on the sequencer page, the group focus overlay
// Message thread only, except midiCntrStateChanged.
class MainComp : public juce::Component,
                 public juce::ChangeListener,
                 public juce::ChangeBroadcaster,
                 public MidiCntrStateListener,
                 private juce::Timer,
                 private juce::ComponentMovementWatcher
{
public:
    explicit MainComp (MidiCntrState* state);
    ~MainComp() override;

    // Builds the pages, bars and the keyboard drawer as children, shows the first state and asks the
    // synthesizer for its global values. Called once, right after construction.
    void buildInterface();

    //==============================================================================================
    // Layout (MainCompLayout.cpp)
    void resized() override;

    // Places everything for the current width.
    void updateLayout();

    // Where a page lies: below the button bar, down to the keyboard drawer's top.
    juce::Rectangle<int> pageArea() const;

    // Where the bank page and the write dialog end: the drawer's top, or the window's bottom above it.
    int pageBottom() const;

    //==============================================================================================
    // Controller events (MainCompEvents.cpp)

    // Any thread, with the state's lock held, no allocation: only marks that events wait. The audio
    // and MIDI threads post no message; a timer takes the events on the message thread.
    void midiCntrStateChanged (MidiCntrState* state) override;

    // Acts on one event code.
    void handleStateEvent (juce::uint32 code);

    // Shows the message box when the senders had to drop messages since the last look.
    void reportDroppedMessages();

    // Every page, the sequencer tracks and the program displays from the edit buffer.
    void refreshFromEditBuffer();

    // A program display shows the current bank and program with the edit buffer's name and category.
    void showCurrentProgram (LCD_Comp& display) const;

    // Takes the queued codes now (tests; the timer calls it otherwise).
    void handleEventsNow() { eventsWaiting = false; handleEvents(); }

    static constexpr int eventPollMs = 20;

    static constexpr const char* onlineText = "SYN:  VIRODUV DSK ON-LINE";
    static constexpr const char* offlineText = "OFF-LINE";

    //==============================================================================================
    // Change handling (MainCompChanges.cpp)
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    juce::PopupMenu buildChannelMenu() const;
    void applyChannelChoice (int result);

    // The program menu of a program display: the four banks, then the programs of bank. A choice
    // applies to the bank and program the menu was opened on, read after what the host left waiting.
    void showProgramMenu();
    juce::PopupMenu buildProgramMenu (int bank) const;
    void applyProgramChoice (int result, int bank, int program);

    // The context menu of a program-list row of bank and slot program.
    juce::PopupMenu buildListMenu (int bank, int program) const;
    void applyListChoice (int bank, int program, int result);

    // Shows a menu at target (or at the mouse when target is null) and later applies a choice
    // other than 0, unless this component has gone by then.
    void showMenu (juce::PopupMenu menu, juce::Component* target, std::function<void (int)> apply);

    //==============================================================================================
    // Commands, copy and paste (MainCompCommands.cpp)

    // Runs a button command (CommandId); other numbers do nothing.
    void handleCommand (int command);

    // The EDIT, FILE and SEND menus name the edit buffer's program as shown, the edit buffer read
    // when the menu opened; their items act on that program, known by its number, not its name:
    // with the edits made since while it is still in the edit buffer, as shown once the host has
    // loaded another (MidiCntrState::programNow).
    using EditBufferSnapshot = MidiCntrState::EditBufferSnapshot;
    juce::PopupMenu buildEditMenu (const EditBufferSnapshot& shown) const;
    void applyEditChoice (int result, const EditBufferSnapshot& shown);
    juce::PopupMenu buildFileMenu (const EditBufferSnapshot& shown) const;
    void applyFileChoice (int result, const EditBufferSnapshot& shown);

    // The SEND menu over the host program chosen once what the host left waiting is done; its
    // "FX Bank Preset" item loads and sends that host slot, whatever the host selects meanwhile.
    void showSendMenu();
    juce::PopupMenu buildSendMenu (int hostSlot, const EditBufferSnapshot& shown) const;
    void applySendChoice (int result, int hostSlot, const EditBufferSnapshot& shown);

    // The clipboard takes a copy of record.
    void copyProgram (const juce::Array<juce::uint8>& record);

    // The clipboard goes into a bank slot (toBank) or the edit buffer; nothing while it is empty.
    void pasteProgram (bool toBank, int bank, int slot);

    // The edit buffer goes to the synthesizer's edit buffer (the load before it told the host).
    void sendEditBuffer();

    // With no MIDI output open, the message box says that nothing was sent: true then. SEND and
    // Recv say it alike.
    bool saysNoOutputIsOpen();

    // Runs load, then sends the edit buffer it leaves, in one holding of the state lock: a host
    // selection lands before the load or after the dump, never between them.
    void loadAndSendEditBuffer (const std::function<void()>& load);

    //==============================================================================================
    // Program files (MainCompFiles.cpp). Each asks for a file and returns at once.
    void saveSingleProgram (const juce::Array<juce::uint8>& record);
    void saveProgramBank (int bank);
    void loadSingleProgram();
    void loadProgramBankFile (int bank);
    void loadProgramIntoSlot (int bank, int slot);

    // The work after the dialog; false (with a message shown) when nothing was written or loaded.
    bool writeSingleProgramFile (const juce::Array<juce::uint8>& record, const juce::File& file);
    bool writeProgramBankFile (int bank, const juce::File& file);
    bool loadSingleProgramFrom (const juce::File& file);
    bool loadProgramBankFrom (int bank, const juce::File& file);
    bool loadProgramIntoSlotFrom (int bank, int slot, const juce::File& file);

    // The save dialog's choice: a name without an extension gets extension, and a file that
    // name would replace is written only once the user has agreed in the message box.
    void saveChosenFile (const juce::File& chosen, const juce::String& extension,
                         const std::function<void (const juce::File&)>& write);

    //==============================================================================================
    // Overlays (MainCompOverlays.cpp)

    // Opens (show) or closes an overlay (OverlayId); the argument is the about box's display time.
    void showOverlay (int overlay, bool show, int argument);

    // The message box with that text. It takes the place of an unread notice; while a question is
    // open it waits and shows once the question is answered.
    void showMessage (const juce::String& text);

    // The message box with that question, OK and CANCEL; OK runs onOk once the box has closed. A
    // question is never replaced: one arriving while another is open waits its turn.
    void askQuestion (const juce::String& text, std::function<void()> onOk);

    // Names the host program slot in the host-slot dialog, when it exists.
    void showHostSlot (int slot, const juce::String& slotName);

    // The MIDI page and the global-settings dialog (MainCompMidiPage.cpp); neither opens nor closes
    // while the other is shown.
    void showMidiPage (bool show);
    void showGlobalSetup (bool show);

    //==============================================================================================
    // Bank page, bank transfers, write dialog and about box (MainCompBank.cpp)

    // Receives (op 0, 7) or transmits (op 100, 107) program banks behind the progress overlay.
    void startTransfer (int op, int bank);

    // A transfer an earlier window left running (a receive goes on to its end) shows its overlay
    // here, with CANCEL. Called once this component hears the controller's events.
    void showRunningTransfer();

    // Carries out the bank page's command (BankCommand).
    void handleBankCommand (int code);

    //==============================================================================================
    MidiCntrState* const midiCntrState;
    std::unique_ptr<AppBar> appBar;
    std::unique_ptr<EditorPanel> editorPanel;
    std::unique_ptr<FlashPanel> flashPanel;
    std::unique_ptr<SeqPanel> seqPanel;
    std::unique_ptr<KeyBrd> keyboardDrawer;
    std::unique_ptr<UpdHostCont> hostSlotDialog;
    std::unique_ptr<BankComp> bankComp;
    std::unique_ptr<BankPageMenus> bankMenus;
    std::unique_ptr<TransferRunner> transfers;
    std::unique_ptr<WriteSnd> writeDialog;
    std::unique_ptr<AboutPanel> aboutPanel;
    std::unique_ptr<Syn_Program> clipboard;
    bool clipboardFull = false;
    std::unique_ptr<MsgCont> messageBox;
    std::function<void()> messageBoxOk;   // what OK does in a question; nothing for a notice

    // Boxes that arrived while a question was open, oldest first; at most one notice among them.
    struct WaitingBox
    {
        juce::String text;
        bool question = false;
        std::function<void()> onOk;
    };
    std::deque<WaitingBox> waitingBoxes;
    std::unique_ptr<MIDI_Setup> midiPage;
    std::unique_ptr<GLOBAL_Setup> globalSetup;
    bool messageBoxOpen = false;
    int currentPage = PageId::editor;

    // Shown flags of the overlays; each is set and cleared where its overlay opens and closes.
    bool bankPageOpen = false;
    bool midiPageOpen = false;
    bool globalSetupOpen = false;
    bool writeDialogOpen = false;
    bool aboutOpen = false;

private:
    // What the synthesizer is asked or told by the commands.
    static constexpr int globalsRequest = 0x0E;
    static constexpr juce::uint8 sequencerStartBody = 0x12, resetBody = 0x04;
    static constexpr int programMenuBankBase = 100000, programMenuSlotBase = 1000;

    // "Paste " and the clipboard program's name once a program has been copied.
    juce::String pasteItemText() const;

    void timerCallback() override;
    void handleEvents();
    std::atomic<bool> eventsWaiting { false };

    // The sequencer page (MainCompSequencer.cpp).
    void buildSequencerPage();
    void layoutSequencerPage (float s);
    bool handleSequencerChange (juce::ChangeBroadcaster* source);
    // A parameter-changed value of a step or of a parameter the page shows.
    void showSequencerValue (int index, int value);
    void refreshSequencerPage();

    void showOnline (bool online);
    void endTransfer();

    bool handleBarChange (juce::ChangeBroadcaster* source);
    bool handleDialogChange (juce::ChangeBroadcaster* source);
    bool handleMidiPageChange (juce::ChangeBroadcaster* source);
    bool handleGlobalSetupChange (juce::ChangeBroadcaster* source);

    // The one owner of the front-to-back order of the children (MainCompLayout.cpp): pages, bar,
    // group focus overlay, drawer, then whatever takes the user's clicks.
    void orderFrontToBack();

    // The framework ends the modal state of a dialog whose window goes off screen (hidden,
    // minimised, its native window made again); back on screen, each open dialog takes it again.
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;
    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override        { retakeModalInput(); }
    void componentVisibilityChanged() override  { retakeModalInput(); }
    void retakeModalInput();

    // The editor page and the group focus overlay (MainCompEditorPage.cpp).
    void buildEditorPages();
    void listenToEditorPageButtons();
    void layoutEditorPage (float s);
    void showParameterValue (int index, int value);
    void refreshEditorPages();
    bool handleEditorPageChange (juce::ChangeBroadcaster* source);
    bool handleGroupFocusChange (juce::ChangeBroadcaster* source);
    void openGroupFocus (int panelIndex);
    void layoutGroupFocus();
    void closeGroupFocus();

    void buildBankPage();
    bool handleBankChange (juce::ChangeBroadcaster* source);
    bool handleWriteDialogChange (juce::ChangeBroadcaster* source);
    bool handleBankPageChange (juce::ChangeBroadcaster* source);
    void showBankPage (bool show);
    void showWriteDialog (bool show);
    void showAbout (bool show, int durationMs);

    void openHostSlotDialog();
    void closeHostSlotDialog (bool store);
    void openMessageBox (const juce::String& text, bool question, std::function<void()> onOk);
    void closeMessageBox();
    void waitBehindQuestion (WaitingBox box);
    void showWaitingBox();
    void layoutOverlays();

    void askForSaveFile (const juce::String& title, const juce::String& patterns, const juce::String& name,
                         std::function<void (const juce::File&)> write);
    void chooseFile (int kind, std::function<void (const juce::File&)> load);
    // The record of a single-program file, held to the parameter ranges; nothing when rejected.
    std::optional<juce::Array<juce::uint8>> readProgramFile (const juce::File& file);
    void selectEditBuffer (const juce::Array<juce::uint8>& record);
    juce::Array<juce::uint8> editBuffer() const;
    juce::Array<juce::uint8> bankSlot (int bank, int slot) const;

    std::unique_ptr<juce::FileChooser> fileChooser;   // kept while its dialog is open
    std::unique_ptr<FileLoader> fileLoader;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComp)
};
