#include "tools/hostsupport/HostedEditorWindow.h"

#include <cstdint>
#include <vector>

// X11Access.cpp
void installIgnoringXErrorHandler();
bool readXScreenArea (int& x, int& y, int& width, int& height, std::vector<std::uint32_t>& argb);
std::vector<int> findViewableXWindows (const char* title);
bool focusXWindowAt (int x, int y);
bool isXWindowOnTopAt (int x, int y, const char* title);

namespace
{
    constexpr int processTimeoutMs = 20000;
    constexpr int pumpStepMs = 5;
}

// The host's window: JUCE's own title bar, not resizable by the user; closing is the
// host's decision (the test's), so the close button does nothing. It writes down every key
// that reaches it and uses none.
class HostedEditorWindow::Window : public juce::DocumentWindow
{
public:
    Window()
        : juce::DocumentWindow ("Ostrel Spindown (hosted)", juce::Colours::darkgrey,
                                juce::DocumentWindow::closeButton, true)
    {
        setUsingNativeTitleBar (false);
        setResizable (false, false);
        addKeyListener (&recorder);
    }

    ~Window() override
    {
        removeKeyListener (&recorder);
    }

    void closeButtonPressed() override {}

    struct KeyRecorder : public juce::KeyListener
    {
        bool keyPressed (const juce::KeyPress& key, juce::Component*) override
        {
            keys.add (key);
            return false;
        }

        juce::Array<juce::KeyPress> keys;
    };

    KeyRecorder recorder;
};

HostedEditorWindow::HostedEditorWindow (juce::AudioProcessorEditor* editor, juce::Point<int> windowTopLeft)
    : window (std::make_unique<Window>()), pluginEditor (editor)
{
    // The window follows the editor's size (the plug-in resizes it for its scale).
    window->setContentNonOwned (editor, true);
    window->setTopLeftPosition (windowTopLeft);
    window->setVisible (true);
}

HostedEditorWindow::~HostedEditorWindow()
{
    window->clearContentComponent();
    // The host owns the editor it asked for; deleting it tells the plug-in it was closed.
    delete pluginEditor.getComponent();
    window.reset();
}

void HostedEditorWindow::ignoreXErrors()
{
    installIgnoringXErrorHandler();
}

std::unique_ptr<HostedEditorWindow> HostedEditorWindow::open (juce::AudioPluginInstance& plugin,
                                                              juce::Point<int> windowTopLeft,
                                                              juce::String& error)
{
    ignoreXErrors();

    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
    {
        error = "no X display (run under xvfb-run)";
        return nullptr;
    }

    auto* editor = plugin.createEditorIfNeeded();

    if (editor == nullptr)
    {
        error = "the plug-in made no editor";
        return nullptr;
    }

    return std::unique_ptr<HostedEditorWindow> (new HostedEditorWindow (editor, windowTopLeft));
}

juce::Rectangle<int> HostedEditorWindow::getEditorScreenBounds() const
{
    return pluginEditor != nullptr ? pluginEditor->getScreenBounds() : juce::Rectangle<int>();
}

void HostedEditorWindow::pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool HostedEditorWindow::pumpUntil (const std::function<bool()>& condition, int timeout)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeout;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            return false;
        pump (pumpStepMs);
    }
    return true;
}

bool HostedEditorWindow::waitForPixels (int timeout)
{
    const auto painted = [] (const juce::Image& image)
    {
        const auto first = image.getPixelAt (0, 0);
        for (int y = 0; y < image.getHeight(); y += 3)
            for (int x = 0; x < image.getWidth(); x += 3)
                if (image.getPixelAt (x, y) != first)
                    return true;
        return false;
    };

    return pumpUntil ([&]
    {
        const auto image = captureEditor();
        return image.isValid() && painted (image);
    }, timeout);
}

bool HostedEditorWindow::waitForScreen (juce::Rectangle<int> screenArea,
                                        const std::function<bool (const juce::Image&)>& condition, int timeout)
{
    return pumpUntil ([&]
    {
        const auto image = captureArea (screenArea);
        return image.isValid() && condition (image);
    }, timeout);
}

bool HostedEditorWindow::waitForChange (juce::Rectangle<int> screenArea, const juce::Image& before, int timeout)
{
    return waitForScreen (screenArea, [&before] (const juce::Image& now)
    {
        if (now.getBounds() != before.getBounds())
            return true;
        for (int y = 0; y < now.getHeight(); ++y)
            for (int x = 0; x < now.getWidth(); ++x)
                if (now.getPixelAt (x, y) != before.getPixelAt (x, y))
                    return true;
        return false;
    }, timeout);
}

juce::Array<juce::Rectangle<int>> HostedEditorWindow::findWindows (const juce::String& title)
{
    const auto areas = findViewableXWindows (title.toRawUTF8());
    juce::Array<juce::Rectangle<int>> windows;
    for (size_t i = 0; i + 3 < areas.size(); i += 4)
        windows.add ({ areas[i], areas[i + 1], areas[i + 2], areas[i + 3] });
    return windows;
}

juce::Rectangle<int> HostedEditorWindow::waitForWindow (const juce::String& title, int timeout)
{
    juce::Rectangle<int> area;
    pumpUntil ([&]
    {
        const auto windows = findWindows (title);
        area = windows.isEmpty() ? juce::Rectangle<int>() : windows.getFirst();
        return ! windows.isEmpty();
    }, timeout);
    return area;
}

bool HostedEditorWindow::waitForWindowGone (const juce::String& title, int timeout)
{
    return pumpUntil ([&] { return findWindows (title).isEmpty(); }, timeout);
}

juce::Point<int> HostedEditorWindow::toScreen (juce::Point<int> editorPosition) const
{
    return getEditorScreenBounds().getPosition() + editorPosition;
}

bool HostedEditorWindow::focusWindowAt (juce::Point<int> screenPoint)
{
    return focusXWindowAt (screenPoint.x, screenPoint.y);
}

bool HostedEditorWindow::waitUntilOnTopAt (juce::Point<int> screenPoint, const juce::String& title, int timeout)
{
    return pumpUntil ([&] { return isXWindowOnTopAt (screenPoint.x, screenPoint.y, title.toRawUTF8()); }, timeout);
}

bool HostedEditorWindow::focusEditor (juce::Point<int> at)
{
    return focusWindowAt (toScreen (at));
}

bool HostedEditorWindow::runXdotool (const juce::StringArray& arguments)
{
    juce::StringArray command { "xdotool" };
    command.addArray (arguments);

    juce::ChildProcess process;
    if (! process.start (command))
        return false;

    if (! pumpUntil ([&process] { return ! process.isRunning(); }, processTimeoutMs))
    {
        process.kill();
        return false;
    }
    return process.getExitCode() == 0;
}

bool HostedEditorWindow::movePointerTo (juce::Point<int> screenPoint)
{
    // Not xdotool's own --sync: it waits for the pointer to leave where it was, so a move to
    // where the pointer already is stalls it for 15 s.
    return runXdotool ({ "mousemove", juce::String (screenPoint.x), juce::String (screenPoint.y) })
        && pumpUntil ([screenPoint] { return juce::Desktop::getMousePosition() == screenPoint; });
}

bool HostedEditorWindow::moveMouse (juce::Point<int> at)
{
    return movePointerTo (toScreen (at));
}

bool HostedEditorWindow::click (juce::Point<int> at)
{
    // The plug-in sees the pointer arrive (hover) before the press: X keeps the order.
    const auto p = toScreen (at);
    return runXdotool ({ "mousemove", juce::String (p.x), juce::String (p.y), "click", "1" });
}

bool HostedEditorWindow::drag (juce::Point<int> from, juce::Point<int> to, int steps)
{
    const auto start = toScreen (from);
    juce::StringArray arguments { "mousemove", juce::String (start.x), juce::String (start.y), "mousedown", "1" };
    steps = juce::jmax (1, steps);

    for (int i = 1; i <= steps; ++i)
    {
        const auto p = toScreen (from + (to - from) * i / steps);
        arguments.addArray ({ "mousemove", juce::String (p.x), juce::String (p.y) });
    }

    arguments.addArray ({ "mouseup", "1" });
    return runXdotool (arguments);
}

bool HostedEditorWindow::movePointerOverEditorIfOutside()
{
    if (getEditorScreenBounds().contains (juce::Desktop::getMousePosition()))
        return true;
    return moveMouse (getEditorScreenBounds().withZeroOrigin().getCentre());
}

bool HostedEditorWindow::pressKeys (const juce::String& combination)
{
    return movePointerOverEditorIfOutside() && runXdotool ({ "key", combination });
}

const juce::Array<juce::KeyPress>& HostedEditorWindow::keysReachingTheHost() const
{
    return window->recorder.keys;
}

int HostedEditorWindow::countKeysReachingTheHost (const juce::KeyPress& key) const
{
    int count = 0;
    for (const auto& k : window->recorder.keys)
        if (k == key)
            ++count;
    return count;
}

juce::Image HostedEditorWindow::captureArea (juce::Rectangle<int> screenArea)
{
    int x = screenArea.getX(), y = screenArea.getY(), w = screenArea.getWidth(), h = screenArea.getHeight();
    std::vector<std::uint32_t> argb;

    if (! readXScreenArea (x, y, w, h, argb))
        return {};

    juce::Image image (juce::Image::RGB, w, h, false);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int row = 0; row < h; ++row)
        for (int column = 0; column < w; ++column)
            pixels.setPixelColour (column, row, juce::Colour (argb[(size_t) row * (size_t) w + (size_t) column]));

    return image;
}

juce::Image HostedEditorWindow::captureScreen()
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    return display != nullptr ? captureArea (display->totalArea) : juce::Image();
}

juce::Image HostedEditorWindow::captureEditor() const
{
    const auto area = getEditorScreenBounds();
    const auto image = captureArea (area);
    return image.getBounds() == area.withZeroOrigin() ? image : juce::Image();
}
