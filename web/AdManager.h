#pragma once

// The advertisement exchange with the maker's web service, one per open editor (owned by
// the promotional panel): asks for an advertisement with the product and installation
// identifiers, keeps the reply's fields, downloads the image and tells the panel when
// everything has arrived; registers the view when the panel is closed.
//
// Message thread only; the network work runs on the workers (AsyncWebFetcher,
// AsyncImageFetcher), whose results come back through the message queue twice: the worker
// posts to a callback, which posts a second job that acts only if this manager still
// exists (a safe pointer), so a deleted manager never sees a reply. The manager never waits
// for a worker that may still be on the network: one it lets go (when it is destroyed, or
// replaces a worker) is cancelled and handed to the WorkerKeeper.
//
// Where the service is: a settings key (webServiceAddressKey) may hold an http or https
// address of at most maxServiceAddressLength characters; the requests then go to that
// address, without its trailing slashes, followed by the stored paths ("/ad" and "/view"). Otherwise the stored default endpoints are used; these lie under the reserved
// ".invalid" domain until the service exists, and such an address is never asked at all,
// so an installed plug-in without a configured service makes no request and shows nothing.
//
// It derives from juce::Component only so replies can be guarded by a SafePointer; it is
// never shown.

#include "processor/SettingsManager.h"
#include "web/AsyncImageFetcher.h"
#include "web/AsyncWebFetcher.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class AdManager : public juce::Component
{
public:
    // How long a delivery job waits for the worker that delivered to end (it is returning).
    static constexpr int workerWaitMs = 5000;
    // The advertisement is a flat object; deeper replies are refused before
    // juce::JSON::parse, which recurses once per level (see JsonReplyChecker).
    static constexpr int maxJsonNesting = 16;
    // The longest service address read from the settings, in characters: far beyond any real
    // one; a longer text is no address at all.
    static constexpr int maxServiceAddressLength = 2048;

    struct Endpoints
    {
        juce::URL advertisement;
        juce::URL viewRegistration;
    };

    AdManager();
    ~AdManager() override;

    // Starts the advertisement request unless one is running, an identifier is missing or
    // no usable service address is known; in those last two cases onNoAdvertisement is
    // called at once.
    void fetchAdvertisement();

    // Starts the view registration (POST) for the advertisement shown, unless an
    // identifier is missing or no usable service address is known.
    void registerAdView();

    // Starts the download of imageUrl (whatever it holds: an address that is not http or
    // https yields a null image, and onAdReady still follows).
    void fetchImageFromUrl();

    // Reads a reply; when it holds an advertisement, stores its fields and starts the
    // image download, otherwise calls onNoAdvertisement.
    void handleAdvertisementReply (const juce::String& reply);

    // The endpoints for the current settings.
    Endpoints getEndpoints() const;

    // True for an http or https address that can resolve (not a placeholder).
    static bool isUsableServiceAddress (const juce::URL& address);

    SettingsManager settings;
    std::unique_ptr<AsyncWebFetcher> adFetch;
    std::unique_ptr<AsyncImageFetcher> imageFetch;
    std::unique_ptr<AsyncWebFetcher> viewFetch;
    std::function<void (const juce::String&)> adReplyCallback;
    std::function<void (const juce::Image&)> imageCallback;
    std::function<void (const juce::String&)> viewReplyCallback;
    std::function<void()> onAdReady;
    // Called when the request ends without an advertisement, so the owner can drop any
    // state it keeps for a panel that will never show.
    std::function<void()> onNoAdvertisement;
    juce::String adPublicId;
    juce::String adCopy;
    juce::String adCopyHighlighted;
    juce::String imageUrl;
    juce::Image adImage;
    juce::String linkUrl;
    juce::String linkButtonText;

private:
    void handleImage (const juce::Image& image);
    void handleViewReply (const juce::String& reply);
    void reportNoAdvertisement();

    // Posts the second hop: the result reaches handler only if the manager still exists.
    template <typename Result>
    std::function<void (const Result&)> makeHandOver (void (AdManager::*handler) (const Result&));

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdManager)
};
