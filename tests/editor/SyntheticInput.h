#pragma once

// Mouse and key input for editor tests that goes the way a user's input goes: mouse
// events enter through the window's peer (so modal components block and redirect them as
// they do for real clicks), keys through the peer's key handling to the focused or modal
// component. The components must be on the desktop (the tests run under a virtual X
// server). Message thread only.

#include "support/MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace SyntheticInput
{
    // Moves the X pointer to the screen's top-left corner, away from every test window, so a
    // window shown afterwards gets no enter event from a pointer an earlier test left where
    // the window appears (the events below warp the real pointer too).
    inline void parkPointer()
    {
        juce::Desktop::setMousePosition ({ 0, 0 });
    }

    // Handles every X event the server has sent this process so far: the enter and motion
    // events of pointer warps, a new window's map and expose events. The pointer query's
    // round trip reads them all (they come before its reply), and after each round of its
    // callbacks the message loop handles what Xlib has read.
    inline void handleSentXEvents()
    {
        juce::Desktop::getMousePosition();
        juce::dispatchNextMessageOnSystemQueue (true);
    }

    // The peer of the window holding the component and the point in its coordinates.
    inline juce::ComponentPeer* peerPoint (juce::Component& target, juce::Point<int> local, juce::Point<float>& inPeer)
    {
        auto* peer = target.getPeer();
        if (peer == nullptr)
            return nullptr;
        inPeer = peer->getComponent().getLocalPoint (&target, local).toFloat();
        return peer;
    }

    // The X pointer goes there too: JUCE asks the window system where the pointer is when
    // it checks whether the mouse is over a component.
    inline void mouseEvent (juce::ComponentPeer& peer, juce::Point<float> position, juce::ModifierKeys mods)
    {
        juce::Desktop::setMousePosition (peer.localToGlobal (position).roundToInt());
        peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                               juce::Time::currentTimeMillis());
    }

    // Moves the mouse to the point (entering the components under it).
    inline void moveTo (juce::Component& target, juce::Point<int> local, juce::ModifierKeys keys = {})
    {
        juce::Point<float> position;
        if (auto* peer = peerPoint (target, local, position))
            mouseEvent (*peer, position, keys.withoutMouseButtons());
    }

    // A left click (or another button) at the point, with the given keyboard modifiers held.
    inline void click (juce::Component& target, juce::Point<int> local, juce::ModifierKeys keys = {},
                       int button = juce::ModifierKeys::leftButtonModifier)
    {
        juce::Point<float> position;
        auto* peer = peerPoint (target, local, position);
        if (peer == nullptr)
            return;

        const auto held = keys.withoutMouseButtons();
        juce::ModifierKeys::currentModifiers = held;
        mouseEvent (*peer, position, held);
        juce::ModifierKeys::currentModifiers = held.withFlags (button);
        mouseEvent (*peer, position, held.withFlags (button));
        juce::ModifierKeys::currentModifiers = held;
        mouseEvent (*peer, position, held);
    }

    inline void clickCentre (juce::Component& target, juce::ModifierKeys keys = {})
    {
        click (target, target.getLocalBounds().getCentre(), keys);
    }

    // A key press delivered as the window system delivers it: to the focused component,
    // or to the modal component when the focused one is blocked.
    inline bool pressKey (juce::Component& anyInWindow, const juce::KeyPress& key)
    {
        if (auto* peer = anyInWindow.getPeer())
            return peer->handleKeyPress (key);
        return false;
    }

    inline void typeText (juce::Component& anyInWindow, const juce::String& text)
    {
        for (auto c : text)
            pressKey (anyInWindow, juce::KeyPress (0, {}, c));
    }

    // The first component below root (root included) of type T, with the given ID when
    // one is given.
    template <typename T>
    T* findDescendant (juce::Component& root, const juce::String& componentId = {})
    {
        if (auto* match = dynamic_cast<T*> (&root))
            if (componentId.isEmpty() || root.getComponentID() == componentId)
                return match;

        for (auto* child : root.getChildren())
            if (auto* found = findDescendant<T> (*child, componentId))
                return found;
        return nullptr;
    }

    // The open top-level window of type T (a dialog or a pop-up), if any.
    template <typename T>
    T* findOnDesktop()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* match = dynamic_cast<T*> (desktop.getComponent (i)))
                return match;
        return nullptr;
    }
}
