/*
 * Builds a section panel's children from its table and lays them out for any scale. The
 * constructor creates the optional envelope graph, then every control hidden, and sets the base
 * rectangle. Only after that does it show the controls the table marks as shown. setScale
 * multiplies each child's layout rectangle and the panel's page rectangle. Painting draws the
 * background set and the titles, and after a scale change it first hands each shown control the
 * slice of background beneath it.
 */
#include "pages/SectionPanel.h"

#include "core/MidiCntrState.h"
#include "widgets/ArialFont.h"

namespace
{
// Each coordinate is scaled and truncated on its own: R (10, 24, 51, 58) at 1.5 becomes (15, 36,
// 76, 87).
juce::Rectangle<int> scaled (juce::Rectangle<int> r, float s)
{
    return { (int) ((float) r.getX() * s), (int) ((float) r.getY() * s),
             (int) ((float) r.getWidth() * s), (int) ((float) r.getHeight() * s) };
}

juce::Rectangle<int> scaled (juce::Rectangle<float> r, float s)
{
    return { (int) (r.getX() * s), (int) (r.getY() * s), (int) (r.getWidth() * s), (int) (r.getHeight() * s) };
}
} // namespace

SectionPanel::SectionPanel (MidiCntrState* state, const PanelTables::Panel& panelTable)
    : owner (state), table (panelTable)
{
    setBufferedToImage (true);
    setOpaque (true);

    if (table.envelopeId >= 0)
    {
        envelope = std::make_unique<Envel>();
        envelope->envelopeId = table.envelopeId;
        envelope->setBounds (table.envelopeArea);
        addAndMakeVisible (*envelope);
    }

    // addChildComponent leaves each control hidden until the visibility loop below applies its
    // shown flag. That loop pairs control i with table row i, which holds because the OwnedArray
    // keeps table order.
    for (const auto& c : table.controls)
        addControl (c);

    // The overlay shows a panel at its own size too, so every panel knows its size from the start.
    baseX = table.pageArea.getX();
    baseY = table.pageArea.getY();
    baseWidth = table.pageArea.getWidth();
    baseHeight = table.pageArea.getHeight();
    setBounds (0, 0, baseWidth, baseHeight);

    for (int i = 0; i < controls.size(); ++i)
        controls[i]->setVisible (table.controls[(size_t) i].shown);

    if (table.hasSeqButton)
    {
        seqButton = std::make_unique<StsBut> ("SEQUENCER", 98, StsButType::plain);
        addAndMakeVisible (*seqButton);
        const auto r = PanelTables::seqButtonArea;
        seqButton->setup (r.getX(), r.getY(), r.getWidth(), r.getHeight(), true);
    }
}

SectionPanel::~SectionPanel()
{
    // Children go last added first, as they were stacked.
    seqButton.reset();
    for (int i = controls.size(); --i >= 0;)
        controls.remove (i);
    envelope.reset();
}

void SectionPanel::addControl (const PanelTables::Control& c)
{
    // The OwnedArray owns the control, while the component tree only refers to it. layoutBounds
    // keeps the unscaled area that setScale multiplies.
    auto* control = controls.add (new StsCont());
    addChildComponent (control);
    control->setup (c.paramId, c.label, c.min, c.max, c.style, 66, c.boxWidth);
    control->baseWidth = c.area.getWidth();
    control->baseHeight = c.area.getHeight();
    control->layoutBounds = c.area.toFloat();
    control->setBounds (c.area);
}

StsCont* SectionPanel::controlFor (int paramId) const
{
    for (auto* c : controls)
        if (c->paramId == paramId)
            return c;
    return nullptr;
}

void SectionPanel::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isCtrlDown() || e.mods.isRightButtonDown())
        sendChangeMessage();
}

void SectionPanel::paint (juce::Graphics& g)
{
    // The controls' backgrounds are made when the panel is first painted at a scale: the group
    // overlay's panels wait hidden and never need theirs.
    if (backgroundsStale)
        refreshControlBackgrounds();
    paintBackground (g);
}

void SectionPanel::paintBackground (juce::Graphics& g) const
{
    if (table.backgroundSet == 'A')
        owner->resources.paintGroupBackgroundA (g, baseWidth, baseHeight, scale);
    else
        owner->resources.paintGroupBackgroundB (g, baseWidth, baseHeight, scale);

    g.setFont (ArialFont::get (14.0f * scale, juce::Font::bold));
    for (const auto& t : table.titles)
        g.drawSingleLineText (t.text, (int) ((float) t.x * scale), (int) ((float) t.y * scale));
}

void SectionPanel::setScale (float s)
{
    // Once the flag is stale, going back to the old scale does not clear it; only
    // refreshControlBackgrounds does.
    backgroundsStale = backgroundsStale || s != scale;
    scale = s;
    for (auto* c : controls)
    {
        c->scale = s;
        c->setBounds (scaled (c->layoutBounds, s));
    }
    if (envelope != nullptr)
    {
        envelope->scale = s;
        envelope->setBounds (scaled (table.envelopeArea, s));
    }
    if (seqButton != nullptr)
    {
        seqButton->fontHeight = 12.0f * s;
        seqButton->setBounds (scaled (PanelTables::seqButtonArea, s));
    }
    setBounds (scaled (juce::Rectangle<int> (baseX, baseY, baseWidth, baseHeight), s));
}

void SectionPanel::refreshControlBackgrounds()
{
    // A zero-sized panel returns before clearing the flag, so the next paint tries again.
    if (getWidth() < 1 || getHeight() < 1)
        return;
    backgroundsStale = false;
    // This is a cleared, transparent image of the panel's size. Control bounds are in panel
    // coordinates, so getClippedImage cuts out exactly the area under each control.
    juce::Image behind (juce::Image::ARGB, getWidth(), getHeight(), true);
    {
        juce::Graphics g (behind);
        paintBackground (g);
    }
    for (int i = 0; i < controls.size(); ++i)
        if (table.controls[(size_t) i].shown)
            controls[i]->setBackground (behind.getClippedImage (controls[i]->getBounds()));
}
