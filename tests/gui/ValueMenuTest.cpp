#include "model/ParDes.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
struct ShownTarget
{
    ShownTarget()
    {
        target->setBounds (100, 100, 60, 20);
        target->addToDesktop (0);
        target->setVisible (true);
        target->setWantsKeyboardFocus (true);
    }

    // A menu closes itself when no component of the process has the focus (no window manager here).
    void focus() { target->grabKeyboardFocus(); }

    std::unique_ptr<juce::Component> target = std::make_unique<juce::Component>();
};

juce::Component* openMenu()
{
    return juce::ModalComponentManager::getInstance()->getModalComponent (0);
}
}

TEST (ValueMenu, ReportsTheChosenValueOrMinusOne)
{
    ShownTarget shown;
    std::vector<int> results;
    const auto record = [&results] (int value) { results.push_back (value); };

    // Choosing with the keys: four steps down from "Triangle" reach "Square".
    shown.focus();
    ParDes::showValueMenu (*shown.target, 41, 4, record);
    pumpMessages (50);
    auto* menu = openMenu();
    ASSERT_NE (menu, nullptr);
    juce::WeakReference<juce::LookAndFeel> firstLook (&menu->getLookAndFeel());
    EXPECT_EQ (menu->findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xff000000));
    for (int i = 0; i < 4; ++i)
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pumpMessages (50);

    EXPECT_EQ (firstLook.get(), nullptr);   // each menu's look-and-feel goes with it

    shown.focus();
    ParDes::showValueMenu (*shown.target, 56, 75, record);
    pumpMessages (50);
    ASSERT_NE (openMenu(), nullptr);
    juce::WeakReference<juce::LookAndFeel> secondLook (&openMenu()->getLookAndFeel());
    EXPECT_NE (secondLook.get(), nullptr);
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages (50);

    EXPECT_EQ (secondLook.get(), nullptr);

    ParDes::showValueMenu (*shown.target, 66, -1, record);
    pumpMessages (50);

    EXPECT_EQ (results, (std::vector<int> { 3, -1, -1 }));
    EXPECT_EQ (openMenu(), nullptr);
}

TEST (ValueMenu, CallsNobodyBackOnceItsTargetHasGone)
{
    ShownTarget shown;
    int calls = 0;

    shown.focus();
    ParDes::showValueMenu (*shown.target, 41, 4, [&calls] (int) { ++calls; });
    pumpMessages (50);
    shown.target.reset();
    pumpMessages (100);
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages (50);

    EXPECT_EQ (calls, 0);
    EXPECT_EQ (openMenu(), nullptr);
}
