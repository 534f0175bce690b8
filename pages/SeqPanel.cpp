/*
 * Builds the sequencer page's buttons, six controls and four track editors, lays them out for the
 * four-track or single-track view at a scale, and paints the panels behind them. A change message
 * from a control or track reaches changeListenerCallback, which finds its source;
 * handleControlChange and handleTrackEvents turn it into begin, end, value or step calls on
 * gestures, which works through the controller state. showAllTracks and showSingleTrack set
 * scale-1 positions first, and the layout functions then multiply them by the scale. Requests to
 * switch views reach the main component as reason and reasonTrack, followed by a change message.
 */
#include "pages/SeqPanel.h"

#include "core/MidiCntrState.h"
#include "model/ParDes.h"
#include "widgets/ArialFont.h"
#include "widgets/StyledMenu.h"

namespace
{
const juce::Colour pageColour (0xff00002f);
const juce::Colour panelColour (0xff1f3b74);
const juce::Colour panelEdge (0xffe4e4e4);

// Destinations 56 to 59 index destinationControls as paramId - 56, so parameter 58 is track 2's
// control.
constexpr int firstDestination = 56, tempoParam = 66, clockDivideParam = 67;

// Where each track lies at scale 1.
constexpr int trackLeft = 123, trackWidth = 522, trackHeight = 155;
// Also used again by showAllTracks, to take the tracks back from the single-track view.
constexpr int trackTops[SeqPanel::numTracks] { 3, 167, 333, 498 };
const juce::Rectangle<int> enlargedTrack (88, 100, 976, 522);
// Thumbnail k sits thumbnailSpacing × k to the right of this one; track 2 is at x 220 + 286 = 506.
const juce::Rectangle<int> firstThumbnail (220, 20, 136, 60);
constexpr int thumbnailSpacing = 143;

struct ControlSpec
{
    int paramId;
    const char* caption;
    // The maximum comes before the minimum, so the tempo row's 250, 30 is the range 30 to 250; the
    // constructor passes them to setup as minimum, maximum.
    int maximum, minimum, type, boxWidth;
    juce::Rectangle<int> base;   // four-track view, scale 1
};

// controls is filled in this order, so controlFor and the listener loop see the destinations
// first.
const ControlSpec controlSpecs[] {
    { 56, "Seq 1 Destination", 75, 0, StsContType::valueBox, 77, { 14, 54, 105, 32 } },
    { 57, "Seq 2 Destination", 75, 0, StsContType::valueBox, 77, { 14, 222, 105, 32 } },
    { 58, "Seq 3 Destination", 75, 0, StsContType::valueBox, 77, { 14, 388, 105, 32 } },
    { 59, "Seq 4 Destination", 75, 0, StsContType::valueBox, 77, { 14, 548, 105, 32 } },
    { 66, "Tempo", 250, 30, StsContType::knob, 0, { 785, 53, 65, 64 } },
    { 67, "Clock Divide", 12, 0, StsContType::valueBox, 77, { 686, 69, 67, 32 } },
};

constexpr int editButtonTops[SeqPanel::numTracks] { 105, 270, 435, 600 };

// How far down each view draws at scale 1: the last panel's edge, its outline included.
constexpr int fourTrackViewHeight = 656, singleTrackViewHeight = 629;

// Created with no size; placeButton gives the button its bounds each time a layout runs.
std::unique_ptr<StsBut> makeButton (const char* caption, int command)
{
    auto button = std::make_unique<StsBut> (caption, command, StsButType::plain);
    button->setup (0, 0, 0, 0, false);
    return button;
}

// Moves only the scale-1 layout position and keeps its size; the control moves on screen at the
// next placeControls.
void moveTo (StsCont& control, int x, int y)
{
    control.layoutBounds.setPosition ((float) x, (float) y);
}
} // namespace

SeqPanel::SeqPanel (MidiCntrState& state) : midiCntrState (state)
{
    setOpaque (true);

    // No change listener is added for this button, so changeListenerCallback never sees it.
    programButton = makeButton ("PROGRAM", 97);
    addAndMakeVisible (*programButton);

    okButton = makeButton ("OK", 0);
    // Added hidden; only the single-track view shows it.
    addChildComponent (*okButton);
    okButton->addChangeListener (this);

    for (auto& button : editButtons)
    {
        button = makeButton ("Edit", 0);
        addAndMakeVisible (*button);
        button->addChangeListener (this);
    }

    drawModeButton = makeButton ("Draw Mode", 0);
    addAndMakeVisible (*drawModeButton);
    drawModeButton->addChangeListener (this);

    for (const auto& spec : controlSpecs)
    {
        auto control = std::make_unique<StsCont>();
        control->setup (spec.paramId, spec.caption, spec.minimum, spec.maximum, spec.type, 0, spec.boxWidth);
        control->layoutBounds = spec.base.toFloat();
        control->baseWidth = spec.base.getWidth();
        control->baseHeight = spec.base.getHeight();
        control->fillBackground = true;
        control->fillColour = panelColour;
        control->setOpaque (true);
        addAndMakeVisible (*control);
        control->addChangeListener (this);
        // The raw pointer has to be taken before the move below, which leaves control empty.
        controls.add (control.get());

        if (spec.paramId == tempoParam)
            tempoControl = std::move (control);
        else if (spec.paramId == clockDivideParam)
            clockDivideControl = std::move (control);
        else
            destinationControls[(size_t) (spec.paramId - firstDestination)] = std::move (control);
    }

    for (int t = 0; t < numTracks; ++t)
    {
        auto& track = tracks[(size_t) t];
        // The track's index lets handleTrackEvents offset its event indexes by 16 per track.
        track = std::make_unique<SeqClass> (t);
        track->baseBounds = { trackLeft, trackTops[t], trackWidth, trackHeight };
        addAndMakeVisible (*track);
        track->addChangeListener (this);
    }

    // getHeight() is still 0 here, so placeControls takes the scale unreduced.
    layoutAllTracks (scale);
    setSize (pageWidth, pageHeight);
}

// Listeners are removed before the members are destroyed, so a late message finds no listener that
// points into a half-destroyed page.
SeqPanel::~SeqPanel()
{
    for (auto* control : controls)
        control->removeChangeListener (this);
    for (auto& track : tracks)
        track->removeChangeListener (this);
    for (auto& button : editButtons)
        button->removeChangeListener (this);
    okButton->removeChangeListener (this);
    drawModeButton->removeChangeListener (this);
}

//==================================================================================================
void SeqPanel::showAllTracks()
{
    // Every control goes back to its spec position, because showSingleTrack moved tempo, clock
    // divide and the shown destination.
    singleTrackView = false;

    for (const auto& spec : controlSpecs)
    {
        moveTo (*controlFor (spec.paramId), spec.base.getX(), spec.base.getY());
        controlFor (spec.paramId)->setVisible (true);
    }

    programButton->setVisible (true);
    for (auto& button : editButtons)
        button->setVisible (true);
    okButton->setVisible (false);

    for (int t = 0; t < numTracks; ++t)
    {
        tracks[(size_t) t]->baseBounds = { trackLeft, trackTops[t], trackWidth, trackHeight };
        tracks[(size_t) t]->viewMode = SeqViewMode::editAll;
    }

    // windowScale, not scale: the view's earlier scale may have been reduced for the single-track
    // view's height.
    layoutAllTracks (windowScale);
    repaint();
}

void SeqPanel::showSingleTrack (int track)
{
    // A track outside 0 to 3 leaves the view as it is.
    if (! juce::isPositiveAndBelow (track, numTracks))
        return;

    selectedTrack = track;
    singleTrackView = true;
    programButton->setVisible (false);
    for (auto& button : editButtons)
        button->setVisible (false);
    okButton->setVisible (true);

    // Positions are at scale 1; layoutSingleTrack below scales them.
    moveTo (*tempoControl, 900, 17);
    moveTo (*clockDivideControl, 820, 36);
    // Only the shown track's destination: the others would lie outside the page.
    for (int t = 0; t < numTracks; ++t)
        destinationControls[(size_t) t]->setVisible (t == track);
    moveTo (*destinationControls[(size_t) track], 97, 38);

    for (int t = 0; t < numTracks; ++t)
    {
        auto& each = *tracks[(size_t) t];
        each.viewMode = t == track ? SeqViewMode::editSingle : SeqViewMode::thumbnail;
        // For example, track 3 as a thumbnail lies at x 220 + 429 = 649, y 20.
        each.baseBounds = t == track ? enlargedTrack : firstThumbnail.translated (thumbnailSpacing * t, 0);
    }

    layoutSingleTrack (windowScale);
    repaint();
}

void SeqPanel::layoutAllTracks (float newScale)
{
    // Must come first: placeButton reads the scale that placeControls sets.
    placeControls (newScale, fourTrackViewHeight);
    placeButton (*programButton, { 1076, 12, 110, 30 }, 15.0f);
    for (int t = 0; t < numTracks; ++t)
        placeButton (*editButtons[(size_t) t], { 40, editButtonTops[t], 60, 18 }, t == 0 ? 10.0f : 11.0f);
    placeButton (*drawModeButton, { 690, 127, 60, 18 }, 11.0f);
}

void SeqPanel::layoutSingleTrack (float newScale)
{
    placeControls (newScale, singleTrackViewHeight);
    placeButton (*drawModeButton, { 980, 12, 72, 26 }, 12.0f);
    placeButton (*okButton, { 980, 46, 72, 26 }, 13.0f);
}

void SeqPanel::placeControls (float newScale, int viewHeight)
{
    // A page shorter than the window's scale allows (the bar above it keeps its pixels) draws the
    // view smaller, so its last track ends above the keyboard drawer.
    windowScale = newScale;
    // For example, window scale 1.2 with a page 700 high and a view 656 high gives min(1.2, 1.067)
    // = 1.067. Before the page has a size, the window's scale is used.
    scale = getHeight() > 0 ? juce::jmin (newScale, (float) getHeight() / (float) viewHeight) : newScale;

    for (auto* control : controls)
    {
        const auto r = control->layoutBounds;
        control->scale = scale;
        // Each edge is truncated separately, so a scaled control can be a pixel narrower than its
        // scaled width.
        control->setBounds ((int) (r.getX() * scale), (int) (r.getY() * scale),
                            (int) (r.getWidth() * scale), (int) (r.getHeight() * scale));
    }

    for (auto& track : tracks)
        track->applyScale (scale);
}

void SeqPanel::placeButton (StsBut& button, juce::Rectangle<int> base, float captionHeight)
{
    const auto r = base.toFloat() * scale;
    // The caption grows with the view's scale, as the bounds do.
    button.fontHeight = captionHeight * scale;
    button.setBounds ((int) r.getX(), (int) r.getY(), (int) r.getWidth(), (int) r.getHeight());
}

//==================================================================================================
StsCont* SeqPanel::controlFor (int paramId) const
{
    // Linear search over the six controls; the first match wins.
    for (auto* control : controls)
        if (control->paramId == paramId)
            return control;

    return nullptr;
}

void SeqPanel::updateControl (StsCont* control, int value)
{
    if (control == nullptr)
        return;

    // The text goes with the value the control keeps, never with one beyond its range.
    const auto paramId = control->paramId;
    // Clamped first, so the parameter text never describes a value the control cannot hold.
    value = juce::jlimit (control->minValue, control->maxValue, value);
    control->setValue (value, ParDes::getParameterText (paramId, value));

    if (paramId >= firstDestination && paramId < firstDestination + numTracks)
    {
        const auto t = (size_t) (paramId - firstDestination);
        // A destination's text replaces the generic parameter text that was just set.
        destinationControls[t]->setValue (value, ParDes::getSeqDestinationText (value));

        // Destination values 1 to 3 switch the track to note names; the track repaints only when
        // this changes.
        const auto notes = value >= 1 && value <= 3;
        if (tracks[t]->noteDisplay != notes)
        {
            tracks[t]->noteDisplay = notes;
            tracks[t]->repaint();
        }
    }
    else if (paramId == tempoParam)
    {
        tempoControl->setValue (value, ParDes::getParameterText (tempoParam, value));
    }
    else if (paramId == clockDivideParam)
    {
        clockDivideControl->setValue (value, ParDes::getClockDivideText (value));
    }
}

//==================================================================================================
void SeqPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Sources are matched in this order: controls, tracks, OK, Edit buttons, Draw Mode; the first
    // match handles the message.
    for (auto* control : controls)
        if (source == control)
            return handleControlChange (*control);

    for (int t = 0; t < numTracks; ++t)
        if (source == tracks[(size_t) t].get())
            return handleTrackEvents (t);

    if (source == okButton.get())
    {
        showAllTracks();
        // The view is already switched when the main component hears of it.
        return tellMainComp (showAllTracksReason);
    }

    for (int t = 0; t < numTracks; ++t)
        if (source == editButtons[(size_t) t].get())
            return tracks[(size_t) t]->queueTrackClick();

    if (source == drawModeButton.get())
        showDrawModeMenu();
}

void SeqPanel::handleControlChange (StsCont& control)
{
    const auto paramId = control.paramId;

    switch (control.changeReason)
    {
        case StsReason::gestureBegin:
            gestures.begin (paramId);
            break;

        case StsReason::gestureEnd:
            gestures.end (paramId);
            break;

        case StsReason::toggleClicked:
            // The gesture opens before the value is sent, so the value falls inside it.
            gestures.begin (paramId);
            showAndSend (control, control.newValue);
            break;

        case StsReason::wheelStep:
            showAndSend (control, control.newValue, true);
            break;

        case StsReason::valueMenu:
        {
            // The menu's choice can arrive later, so both the page and the control are checked for
            // deletion before it is applied.
            juce::Component::SafePointer<SeqPanel> page (this);
            juce::Component::SafePointer<StsCont> target (&control);
            keepMenuOpenedBy (&control, [&]
            {
                ParDes::showValueMenu (control, paramId, control.maxValue, [page, target] (int value)
                {
                    if (page != nullptr && target != nullptr)
                        page->applyValueMenuChoice (*target, value);
                });
            });
            break;
        }

        case StsReason::valueDragged:
            showAndSend (control, control.newValue);
            break;

        default:
            break;
    }
}

void SeqPanel::applyValueMenuChoice (StsCont& control, int value)
{
    // A dismissed menu reports a negative result.
    if (value < 0)
        return;

    control.newValue = value;
    showAndSend (control, value, true);
}

void SeqPanel::showAndSend (StsCont& control, int value, bool step)
{
    const auto before = control.currentValue;
    updateControl (&control, value);
    // A value that clamps to the one already shown sends nothing: with tempo at 250, a wheel step
    // to 251 clamps to 250 and the host is told nothing.
    if (control.currentValue == before)
        return;
    if (step)
        gestures.step (control.paramId, control.currentValue);
    else
        gestures.value (control.paramId, control.currentValue);
}

void SeqPanel::handleTrackEvents (int track)
{
    for (const auto& event : tracks[(size_t) track]->takeEvents())
    {
        // An event index is 128 + step, so step 5 of track 2 becomes 133 + 32 = 165.
        const auto paramId = event.index + SeqClass::numSteps * track;

        switch (event.code)
        {
            case StsReason::gestureBegin:   gestures.begin (paramId); break;
            case StsReason::gestureEnd:     gestures.end (paramId); break;
            case SeqClass::stepValue:       gestures.value (paramId, event.value); break;
            case SeqClass::trackClicked:    tellMainComp (editTrackReason, track); break;
            default:                        break;
        }
    }
}

// A listener reads reason and reasonTrack when the change message arrives. JUCE change messages
// are asynchronous and coalesced, so a second call before delivery overwrites the first reason.
void SeqPanel::tellMainComp (int newReason, int track)
{
    reason = newReason;
    reasonTrack = track;
    sendChangeMessage();
}

//==================================================================================================
juce::PopupMenu SeqPanel::buildDrawModeMenu() const
{
    // Ticks follow track 0 only; applyDrawModeChoice sets every track alike, so it stands for all
    // of them.
    const auto& first = *tracks[0];
    juce::PopupMenu menu;
    menu.addItem (1, "Sliders", true, first.drawMode == SeqDrawMode::sliders);
    menu.addItem (2, "Pen", true, first.drawMode == SeqDrawMode::pen);
    menu.addSeparator();
    menu.addItem (3, "Quantize", true, first.quantize);
    return menu;
}

void SeqPanel::applyDrawModeChoice (int result)
{
    // Quantize is toggled from track 0's setting and that result is written to every track; a
    // result of 0 changes nothing.
    const auto quantize = ! tracks[0]->quantize;

    for (auto& track : tracks)
    {
        switch (result)
        {
            case 1: track->drawMode = SeqDrawMode::sliders; break;
            case 2: track->drawMode = SeqDrawMode::pen; break;
            case 3: track->quantize = quantize; break;
            default: break;
        }
    }
}

void SeqPanel::showDrawModeMenu()
{
    juce::Component::SafePointer<SeqPanel> page (this);
    // The choice arrives after the menu closes, so the page is checked for deletion first.
    showStyledMenu (buildDrawModeMenu(), juce::PopupMenu::Options().withTargetComponent (drawModeButton.get()),
                    [page] (int result)
                    {
                        if (page != nullptr)
                            page->applyDrawModeChoice (result);
                    });
}

//==================================================================================================
void SeqPanel::paint (juce::Graphics& g)
{
    // The page is opaque, so every pixel is filled here before the panels are drawn.
    g.fillAll (pageColour);

    if (singleTrackView)
        paintSingleTrackView (g);
    else
        paintFourTrackView (g);
}

void SeqPanel::paintPanel (juce::Graphics& g, juce::Rectangle<float> area) const
{
    g.setColour (panelColour);
    g.fillRoundedRectangle (area, 10.0f * scale);
    g.setColour (panelEdge);
    g.drawRoundedRectangle (area, 10.0f * scale, 2.0f * scale);
}

void SeqPanel::paintFourTrackView (juce::Graphics& g) const
{
    const auto s = scale;
    // The first panel reaches 850 wide to hold the clock divide and tempo controls (785 + 65 =
    // 850). Its top stays at 1 pixel whatever the scale.
    paintPanel (g, { 8.0f * s, 1.0f, 850.0f * s, 158.0f * s });
    for (const auto top : { 166.0f, 331.0f, 496.0f })
        paintPanel (g, { 8.0f * s, top * s, 660.0f * s, 158.0f * s });

    g.setColour (juce::Colours::white);
    g.setFont (ArialFont::get (14.0f * s, juce::Font::bold));
    // Title baselines at scale 1, one per track panel.
    const float baselines[numTracks] { 18.0f, 183.0f, 348.0f, 513.0f };
    for (int t = 0; t < numTracks; ++t)
        g.drawSingleLineText ("SEQUENCER  " + juce::String (t + 1), (int) (21.0f * s), (int) (baselines[t] * s));
}

void SeqPanel::paintSingleTrackView (juce::Graphics& g) const
{
    const auto s = scale;
    // Truncated to whole pixels, so both panels end on the same pixel.
    const auto width = (float) (int) (992.0f * s);
    paintPanel (g, { 78.0f * s, 2.0f, width, 84.0f * s });
    paintPanel (g, { 78.0f * s, 95.0f * s, width, 532.0f * s });

    g.setColour (juce::Colours::white);
    g.setFont (ArialFont::get (14.0f * s, juce::Font::bold));
    g.drawSingleLineText ("SEQUENCER  " + juce::String (selectedTrack + 1), (int) (91.0f * s), (int) (18.0f * s));

    g.setFont (ArialFont::get (11.0f * s));
    for (int k = 0; k < numTracks; ++k)
        g.drawSingleLineText ("SEQUENCER " + juce::String (k + 1),
                              (int) ((float) (250 + thumbnailSpacing * k) * s), (int) (16.0f * s));

    // The selected track's thumbnail slot is darkened, at 58 high rather than the thumbnail's 60;
    // for track 1 it starts at x 363.
    const auto slot = firstThumbnail.translated (thumbnailSpacing * selectedTrack, 0).withHeight (58).toFloat() * s;
    g.setColour (juce::Colour (0xff2e3236));
    g.fillRect (slot);
}
