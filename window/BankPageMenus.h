#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class BankComp;
class MidiCntrState;

// What the bank page's buttons, list and menus do: the commands of BankComp (bank, switch, the
// PRESETS, FILE and MIDI menus) and its list's row clicks. Each menu is built by one function and
// its choice applied by another (0 = dismissed = nothing), so tests apply choices without a window.
// Message thread only.
class BankPageMenus
{
public:
    // What the main component lends the page.
    struct Actions
    {
        std::function<void (juce::PopupMenu, juce::Component* anchor, std::function<void (int)> apply)> showMenu;
        std::function<void (int op, int bank)> startTransfer;
        std::function<void (int bank)> loadProgramBankFile;
        std::function<void (int bank)> saveProgramBank;
        std::function<void()> sendEditBuffer;   // edit buffer to the synthesizer
        std::function<bool()> refusesBankWrite; // true, with a message, while a transfer runs
    };

    BankPageMenus (MidiCntrState& state, BankComp& page, Actions actions);

    // Carries out BankComp::command (a BankCommand code).
    void handleBankCommand (int code);

    // A click on a row of the page's list: the slot becomes the edit buffer.
    void handleRowClick (int bank, int program);

    // PRESETS: the factory banks, and initialising bank; a choice applies to that bank.
    juce::PopupMenu buildPresetsMenu (int bank) const;
    void applyPresetsChoice (int result, int bank);
    juce::PopupMenu buildFileMenu() const;
    void applyFileChoice (int result);
    juce::PopupMenu buildTransferMenu() const;
    void applyTransferChoice (int result);

    static constexpr int initializeBankItem = 99;

private:
    void showBank (int bank);
    void showPresetsMenu();
    void show (juce::PopupMenu menu, juce::Component& anchor, void (BankPageMenus::*apply) (int));

    MidiCntrState& state;
    BankComp& page;
    Actions actions;
};
