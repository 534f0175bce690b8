#include "window/WindowLimits.h"

WindowLimits::WindowLimits (juce::ResizableWindow& w, juce::AudioProcessorEditor& e) : window (&w), editor (e)
{
    // The frame is whatever lies around the editor: a bar growing above it moves the editor within
    // the window without resizing the window.
    for (auto* c = static_cast<juce::Component*> (&editor); c != nullptr; c = c->getParentComponent())
    {
        c->addComponentListener (this);
        watched.emplace_back (c);
        if (c == &w)
            break;
    }
    update();
}

WindowLimits::~WindowLimits()
{
    for (auto& c : watched)
        if (c != nullptr)
            c->removeComponentListener (this);
}

void WindowLimits::componentMovedOrResized (juce::Component&, bool, bool)
{
    update();
}

void WindowLimits::update()
{
    auto* w = window.getComponent();
    auto* editorLimits = editor.getConstrainer();
    if (w == nullptr || editorLimits == nullptr || updating)
        return;

    const juce::ScopedValueSetter<bool> guard (updating, true);

    // Around the editor: whatever lies above and left of it in the window (the title bar, a
    // notice bar), and the window's own border right of and below its content.
    const auto editorTopLeft = w->getLocalPoint (&editor, juce::Point<int>());
    const auto border = w->getContentComponentBorder();
    const int frameWidth = editorTopLeft.x + border.getRight();
    const int frameHeight = editorTopLeft.y + border.getBottom();

    const int minWidth = editorLimits->getMinimumWidth() + frameWidth;
    const int minHeight = editorLimits->getMinimumHeight() + frameHeight;
    const int maxWidth = editorLimits->getMaximumWidth() + frameWidth;
    const int maxHeight = editorLimits->getMaximumHeight() + frameHeight;

    // A window with a constrainer of its own keeps it (the Standalone's asks the editor's); it
    // only learns the numbers, which the window's peer reads.
    if (auto* windowLimits = w->getConstrainer())
        windowLimits->setSizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    else
        w->setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);

    auto* peer = w->getPeer();
    if (peer == nullptr)
    {
        hints.reset();
        return;
    }

    if (hints == nullptr || hints->getNativeWindow() != peer->getNativeHandle())
        hints = std::make_unique<WindowSizeHints> (*w);
    hints->publish();
}
