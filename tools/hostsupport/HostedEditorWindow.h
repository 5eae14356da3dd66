#pragma once

// A hosted plug-in's editor in a real window on the X desktop, driven like a user would:
// for end-to-end tests under a virtual X server (Xvfb, see ostrel_add_gui_test).
//
//     HostedEditorWindow::ignoreXErrors();              // first thing in main()
//     auto window = HostedEditorWindow::open (plugin->instance(), { 100, 100 }, error);
//     window->waitForPixels();                           // the editor has painted
//     window->click ({ 50, 20 });                        // editor-relative pixels
//     HostedPlugin::waitUntil ([&] { return ...; }, HostedEditorWindow::timeoutMs);   // its effect
//     window->pressKeys ("ctrl+z");
//     auto image = window->captureEditor();              // what the X server shows
//
// The plug-in's editor is an embedded X11 child window, so its pixels come from the X
// server (read directly, as `xwd -root` or `import -window root` would, but in a few
// milliseconds instead of most of a second), never from a component snapshot, and input
// is real X input (`xdotool`). Nothing happens in the plug-in's interface (input, repaints,
// timers) while this thread does not pump its message loop: every wait here pumps.
//
// Input calls return once the X server has the input, before the plug-in has handled it:
// a test waits for the effect it needs (a window mapped or gone, pixels changed, a value
// read back), never for a fixed time. X delivers a client's events in order, so input sent
// later is handled after input sent earlier.
//
// Message thread only (the thread that owns the host's juce::MessageManager). Needs the
// host's JUCE built with JUCE_MODAL_LOOPS_PERMITTED=1, and xdotool on PATH.

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class HostedEditorWindow
{
public:
    // JUCE's title bar and border above the editor in a window without a window manager.
    static constexpr int titleBarHeight = 26;
    static constexpr int borderSize = 1;

    ~HostedEditorWindow();

    // Without a window manager JUCE causes many harmless X errors, and Xlib's default
    // handler exits the process on the first one. Installs a handler that ignores them;
    // call it before JUCE starts (open() calls it too).
    static void ignoreXErrors();

    // Creates the plug-in's editor and shows it in a window whose top-left corner is at
    // windowTopLeft on the screen. Null, with a one-line reason in error, when the plug-in
    // has no editor or there is no X display.
    static std::unique_ptr<HostedEditorWindow> open (juce::AudioPluginInstance& plugin,
                                                     juce::Point<int> windowTopLeft,
                                                     juce::String& error);

    juce::AudioProcessorEditor& editor() noexcept { return *pluginEditor; }

    // Where the editor's pixels are on the screen, and its size as the plug-in asked.
    juce::Rectangle<int> getEditorScreenBounds() const;

    // How long a wait lasts at most by default: it only matters when something is wrong, so
    // it is long enough for a sanitized build on a crowded machine.
    static constexpr int timeoutMs = 20000;

    // Runs this thread's message loop until the condition holds (false after the timeout), or
    // for a given time: only to let time pass for the plug-in in a measurement, never as a
    // wait for something to happen.
    static bool pumpUntil (const std::function<bool()>& condition, int timeout = timeoutMs);
    static void pump (int milliseconds);

    // Waits until the editor's area on screen is no longer one flat colour (the plug-in
    // has painted); false after the timeout.
    bool waitForPixels (int timeout = timeoutMs);

    // Waits until what the X server shows in an area of the screen satisfies the condition,
    // or differs from an earlier capture of the same area.
    static bool waitForScreen (juce::Rectangle<int> screenArea,
                               const std::function<bool (const juce::Image&)>& condition,
                               int timeout = timeoutMs);
    static bool waitForChange (juce::Rectangle<int> screenArea, const juce::Image& before, int timeout = timeoutMs);

    // The mapped windows titled exactly so (JUCE titles a window after its component:
    // "menu" for a pop-up menu, the title for a dialog), in screen coordinates; the first
    // one once it is mapped (empty after the timeout); and whether none is left.
    static juce::Array<juce::Rectangle<int>> findWindows (const juce::String& title);
    static juce::Rectangle<int> waitForWindow (const juce::String& title, int timeout = timeoutMs);
    static bool waitForWindowGone (const juce::String& title, int timeout = timeoutMs);
    // Waits until the window titled so is the one the screen shows at this point, over every
    // other window there.
    static bool waitUntilOnTopAt (juce::Point<int> screenPoint, const juce::String& title, int timeout = timeoutMs);

    // Gives the keyboard focus to the innermost window at a point on the screen (a dialog's)
    // or under an editor position (the plug-in's own window), as a window manager does on a
    // click; there is none here. Returns once the X server has moved the focus, so the
    // window's client sees the focus change before any input sent afterwards. JUCE's pop-up
    // menus close themselves at once while no window of their process has had the focus.
    static bool focusWindowAt (juce::Point<int> screenPoint);
    bool focusEditor (juce::Point<int> at);

    // Real X input at editor-relative positions (pixels on screen from the editor's
    // top-left), or at a point on the screen. False when xdotool failed. The pointer moves
    // return once the X server has the pointer there.
    static bool movePointerTo (juce::Point<int> screenPoint);
    bool moveMouse (juce::Point<int> at);
    bool click (juce::Point<int> at);
    bool drag (juce::Point<int> from, juce::Point<int> to, int steps = 10);
    // A key or combination in xdotool's names, e.g. "ctrl+z", "ctrl+shift+z", "Escape".
    // Keys go to the focused window, or to the window under the pointer while no window
    // has the focus, so the pointer is moved over the editor first when it is elsewhere.
    bool pressKeys (const juce::String& combination);

    // Runs xdotool with these arguments, pumping while it runs.
    static bool runXdotool (const juce::StringArray& arguments);

    // The key presses that reached the host's window (not used by the plug-in), oldest
    // first, and how many of them were this key.
    const juce::Array<juce::KeyPress>& keysReachingTheHost() const;
    int countKeysReachingTheHost (const juce::KeyPress& key) const;

    // The whole screen, an area of it (clipped to the screen), and the editor's part of
    // it, as the X server shows them now; an invalid image when there is no display (or,
    // for the editor, when part of it is off the screen).
    static juce::Image captureScreen();
    static juce::Image captureArea (juce::Rectangle<int> screenArea);
    juce::Image captureEditor() const;

    juce::Point<int> toScreen (juce::Point<int> editorPosition) const;

private:
    class Window;

    HostedEditorWindow (juce::AudioProcessorEditor* editor, juce::Point<int> windowTopLeft);
    bool movePointerOverEditorIfOutside();

    std::unique_ptr<Window> window;
    juce::Component::SafePointer<juce::AudioProcessorEditor> pluginEditor;

    JUCE_DECLARE_NON_COPYABLE (HostedEditorWindow)
};
