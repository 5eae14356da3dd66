#pragma once

// A window of this bare host in which a plug-in view lives, and the view's frame
// (Steinberg::IPlugFrame): a top-level X window holding a container window, the view
// embedded in the container as Ardour embeds one. The frame hands the view the host's
// shared run loop and follows the view's size requests. The host can hide the window
// without closing the view (it unmaps the top-level window, as Ardour does when its plug-in
// window is closed), show it again, and read what the screen shows in the view's area.
// With a GTK host's behaviour (HostDisplay) the container takes the keys that reach it and
// hands each to the plug-in's window inside it, as GTK's plug-in socket does; the frame
// keeps a list of those keys.
//
// Host main thread only. The X connection is the host's own, shared by its frames.

#include "tools/barehost/SharedRunLoop.h"

#include <pluginterfaces/gui/iplugview.h>

#include <cstdint>
#include <vector>

class HostDisplay;
union _XEvent;

class HostFrame : public Steinberg::IPlugFrame
{
public:
    // A window with its top-left corner at (x, y) on the screen, not yet shown. A window
    // manager, if one runs, is asked to keep it there.
    HostFrame (HostDisplay& display, SharedRunLoop& runLoop, int x, int y);
    ~HostFrame();

    // Gives the view this frame, sizes the window to it, shows the window and attaches the
    // view to the container. False when the view refuses.
    bool open (Steinberg::IPlugView* view);
    // Removes the view and takes the frame back; the window stays (hidden) until destroyed.
    void close();

    // Maps or unmaps the top-level window; the view stays attached.
    void show();
    void hide();

    // The view's area on the screen (where a window manager put it), and its pixels as the
    // X server shows them now (0xAARRGGBB row by row; empty when nothing can be read).
    int getScreenX() const;
    int getScreenY() const;
    int getWidth() const noexcept { return width; }
    int getHeight() const noexcept { return height; }
    std::vector<std::uint32_t> capture() const;

    // The host's top-level window, and whether a window manager has it framed (its parent
    // is not the root window).
    unsigned long getTopLevelWindow() const noexcept { return topLevel; }
    bool isFramedByWindowManager() const;

    // A key that reached the host's container window (with a GTK host's behaviour).
    struct ReceivedKey
    {
        int type;               // KeyPress or KeyRelease
        unsigned int keycode;
        unsigned int state;
        bool sendEvent;         // sent by a client, not by the X server itself
    };
    const std::vector<ReceivedKey>& getReceivedKeys() const noexcept { return receivedKeys; }

    // The host's connection hands every event to its frames: true when it was this frame's.
    bool handleHostEvent (const _XEvent& event);

    Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;

    // Owned by the host: references are counted, never used to delete the frame.
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

private:
    void setSize (int newWidth, int newHeight);
    bool screenPosition (int& screenX, int& screenY) const;
    void passKeyToView (const _XEvent& event);

    HostDisplay& host;
    SharedRunLoop& runLoop;
    unsigned long topLevel = 0;
    unsigned long container = 0;
    Steinberg::IPlugView* view = nullptr;
    int x, y, width = 1, height = 1;
    bool inOnSize = false;
    std::vector<ReceivedKey> receivedKeys;
    Steinberg::uint32 refCount = 1;

    HostFrame (const HostFrame&) = delete;
    HostFrame& operator= (const HostFrame&) = delete;
};
