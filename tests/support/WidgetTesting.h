#pragma once

#include "tests/support/TestEnvironment.h"
#include "widgets/StsGrid.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <ostream>

namespace juce
{
// Readable test failures for lists of change-message lines.
inline void PrintTo (const StringArray& lines, std::ostream* os)
{
    *os << "{ " << lines.joinIntoString (" | ") << " }";
}
} // namespace juce

// Synthesized mouse events and paint checks for headless widget tests.
namespace widgettest
{
inline const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys right { juce::ModifierKeys::rightButtonModifier };
inline const juce::ModifierKeys ctrl { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier };

inline juce::MouseEvent at (juce::Component& c, int x, int y, juce::ModifierKeys mods = left)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> p ((float) x, (float) y);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, now, p, now, 1, false);
}

inline void down (juce::Component& c, int x, int y, juce::ModifierKeys mods = left) { c.mouseDown (at (c, x, y, mods)); }
inline void drag (juce::Component& c, int x, int y, juce::ModifierKeys mods = left) { c.mouseDrag (at (c, x, y, mods)); }
inline void up (juce::Component& c, int x, int y, juce::ModifierKeys mods = left) { c.mouseUp (at (c, x, y, mods)); }

inline void wheel (juce::Component& c, float deltaY)
{
    juce::MouseWheelDetails details {};
    details.deltaY = deltaY;
    c.mouseWheelMove (at (c, 1, 1, {}), details);
}

// "id text" for each item of a menu, in order.
inline juce::StringArray menuItems (const juce::PopupMenu& menu)
{
    juce::StringArray items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.add (juce::String (it.getItem().itemID) + " " + it.getItem().text);
    return items;
}

// Collects one line per change message, read from the sender at delivery.
class ChangeLog final : public juce::ChangeListener
{
public:
    // deliver: what sends a pending message now (the broadcaster's own by default, or the
    // control's queue for a broadcaster that delivers its changes one by one).
    ChangeLog (juce::ChangeBroadcaster& b, std::function<juce::String()> read, std::function<void()> deliver = {})
        : broadcaster (b), snapshot (std::move (read)), deliverPending (std::move (deliver))
    {
        if (! deliverPending)
            deliverPending = [&b] { b.dispatchPendingMessages(); };
        broadcaster.addChangeListener (this);
    }
    ~ChangeLog() override { broadcaster.removeChangeListener (this); }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { lines.add (snapshot()); }

    // Delivers a pending message now and returns everything collected so far (then forgets it).
    juce::StringArray take()
    {
        deliverPending();
        auto result = lines;
        lines.clear();
        return result;
    }

    // Pumps messages until one arrives or the time is up, so a late timer on a loaded machine
    // still counts; a message that never comes leaves the log empty.
    void waitForMessage (int timeoutMs = 5000)
    {
        for (int waited = 0; lines.isEmpty() && waited < timeoutMs; waited += 10)
        {
            pumpMessages (10);
            deliverPending();
        }
    }

    juce::ChangeBroadcaster& broadcaster;
    std::function<juce::String()> snapshot;
    std::function<void()> deliverPending;
    juce::StringArray lines;
};

// Paints the component alone into an image with a margin around it; true when every pixel outside
// its bounds (widened at the bottom by bottomSlack rows) stayed clear and something was drawn inside.
inline bool paintsOnlyInside (juce::Component& c, int bottomSlack = 0)
{
    constexpr int margin = 40;
    const int w = c.getWidth(), h = c.getHeight();
    juce::Image image (juce::Image::ARGB, w + 2 * margin, h + 2 * margin, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        g.setOrigin (margin, margin);
        c.paint (g);
    }
    bool inside = false;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const bool drawn = image.getPixelAt (x, y).getAlpha() != 0;
            const bool within = x >= margin && x < margin + w && y >= margin && y < margin + h + bottomSlack;
            if (drawn && ! within)
                return false;
            inside = inside || drawn;
        }
    return inside;
}

// The look the bank page and the write dialog give their program lists.
inline void styleLikeBankPage (StsGrid& grid)
{
    grid.setColumnWidths ({ 50, 140, 0, 0 });
    grid.rowHeight = 26;
    grid.fontHeight = 15;
    grid.scrollBarWidth = 32;
    grid.selectedFillColour = juce::Colour (0x22038fbe);
    grid.labelColour = juce::Colour (0xff00bbbb);
    grid.nameColour = grid.selectedNameColour = juce::Colour (0xff80ffff);
    grid.selectedLabelColour = juce::Colour (0xff00cccc);
}

// The smallest and largest scale the window allows (730 and 1928 wide over the 1607 layout).
inline constexpr float smallestScale = 730.0f / 1607.0f;
inline constexpr float largestScale = 1928.0f / 1607.0f;
} // namespace widgettest
