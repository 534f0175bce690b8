/*
 * Tests ParDes::showValueMenu, which opens a popup menu on a component and later reports a value
 * through a callback. The first test checks the reported values, a keyboard choice and two
 * dismissals, and that each menu's look-and-feel is destroyed along with that menu. The second
 * test deletes the target while a menu is open and expects the callback never to run. Both tests
 * find the open menu as the topmost modal component and pump the message loop until a condition
 * holds.
 */
#include "model/ParDes.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
struct ShownTarget
{
    // Puts the target on the desktop as its own window, so that it can take keyboard focus and
    // have a menu shown against it.
    ShownTarget()
    {
        target->setBounds (100, 100, 60, 20);
        target->addToDesktop (0);
        target->setVisible (true);
        target->setWantsKeyboardFocus (true);
    }

    // A menu closes itself when no component of the process has the focus (no window manager here).
    void focus() { target->grabKeyboardFocus(); }

    // Held in a unique_ptr so that a test can delete the target while its menu is still open.
    std::unique_ptr<juce::Component> target = std::make_unique<juce::Component>();
};

// While a popup is up it is the topmost modal component, so this returns the menu, or null when
// none is open.
juce::Component* openMenu()
{
    return juce::ModalComponentManager::getInstance()->getModalComponent (0);
}

::testing::AssertionResult menuShown()
{
    // The menu opens asynchronously, so this pumps messages and fails with the given text if the
    // menu never appears.
    return pumpUntil ([] { return openMenu() != nullptr; }, "the menu to open");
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
    ASSERT_TRUE (menuShown());
    auto* menu = openMenu();
    // A weak reference goes null when its look-and-feel is deleted, which lets the test watch that
    // lifetime without owning the object.
    juce::WeakReference<juce::LookAndFeel> firstLook (&menu->getLookAndFeel());
    EXPECT_EQ (menu->findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xff000000));
    for (int i = 0; i < 4; ++i)
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The choice reaches the callback through the message loop, not during keyPressed, so the test
    // pumps until it arrives.
    ASSERT_TRUE (pumpUntil ([&] { return results.size() == 1; }, "the first menu's choice"));

    EXPECT_EQ (firstLook.get(), nullptr);   // each menu's look-and-feel goes with it

    shown.focus();
    ParDes::showValueMenu (*shown.target, 56, 75, record);
    ASSERT_TRUE (menuShown());
    juce::WeakReference<juce::LookAndFeel> secondLook (&openMenu()->getLookAndFeel());
    EXPECT_NE (secondLook.get(), nullptr);
    // A dismissal without a choice reports -1, as the final results check shows.
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (pumpUntil ([&] { return results.size() == 2; }, "the second menu's dismissal"));

    EXPECT_EQ (secondLook.get(), nullptr);

    // The third menu gets no focus() call first and is expected to close without any choice.
    ParDes::showValueMenu (*shown.target, 66, -1, record);
    ASSERT_TRUE (pumpUntil ([&] { return results.size() == 3; }, "the empty menu's dismissal"));

    EXPECT_EQ (results, (std::vector<int> { 3, -1, -1 }));
    EXPECT_EQ (openMenu(), nullptr);
}

TEST (ValueMenu, CallsNobodyBackOnceItsTargetHasGone)
{
    ShownTarget shown;
    int calls = 0;

    shown.focus();
    ParDes::showValueMenu (*shown.target, 41, 4, [&calls] (int) { ++calls; });
    ASSERT_TRUE (menuShown());
    // Deletes the target while its menu is still open.
    shown.target.reset();
    pumpMessages (100);   // the menu stays up a while without its target
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (pumpUntil ([] { return openMenu() == nullptr; }, "the menu to close"));
    // Waits until queued callbacks are delivered, so a late call to the callback would still be
    // counted.
    ASSERT_TRUE (pumpUntilDelivered());   // the modal end's callbacks

    EXPECT_EQ (calls, 0);
    EXPECT_EQ (openMenu(), nullptr);
}
