/*
 * Keeps a second control set whose panels stay hidden except the one shown. showGroup hides the
 * previous panel, scales and centres the chosen one, and moves live repainting from the page to
 * the overlay. hideGroup moves live repainting back to the page.
 */
#include "pages/FlashPanel.h"

#include "core/MidiCntrState.h"

FlashPanel::FlashPanel (MidiCntrState* state)
    : midiCntrState (state), controlSet (*state, *this)
{
    // Starts at the amp panel so that showGroup always has a panel to hide.
    shownGroup = &controlSet.panel (PanelTables::amp);
    setSize (100, 100);
    stopLiveRepaint();
}

FlashPanel::~FlashPanel() = default;

void FlashPanel::mouseDown (const juce::MouseEvent&)
{
    sendChangeMessage();
}

void FlashPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x55000000));
}

void FlashPanel::showGroup (int panelIndex, juce::Rectangle<int> area, ControlSet& page)
{
    if (! juce::isPositiveAndBelow (panelIndex, (int) controlSet.panels.size()))
        return;
    auto& p = *controlSet.panels[(size_t) panelIndex];
    shownGroup->setVisible (false);
    shownGroup = &p;

    // At scale 1 where it fits; smaller where the area is lower or narrower than the panel.
    p.setScale (juce::jmin (1.0f, (float) area.getWidth() / (float) p.baseWidth,
                            (float) area.getHeight() / (float) p.baseHeight));
    p.setVisible (true);

    setBounds (area);
    p.setBounds ((area.getWidth() - p.getWidth()) / 2, (area.getHeight() - p.getHeight()) / 2,
                 p.getWidth(), p.getHeight());
    // Clearing the flag first makes the next call raise the overlay even if it was already on top.
    setAlwaysOnTop (false);
    setAlwaysOnTop (true);

    controlSet.setLiveRepaint (true);
    page.setLiveRepaint (false);
    setVisible (true);
}

void FlashPanel::hideGroup (ControlSet& page)
{
    setVisible (false);
    stopLiveRepaint();
    page.setLiveRepaint (true);
}
