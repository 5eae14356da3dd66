#include "web/AdManager.h"

#include "resources/StoredTexts.h"
#include "web/JsonReplyChecker.h"
#include "web/WebAddress.h"
#include "web/WorkerKeeper.h"

namespace
{
    const juce::String& text (StoredTexts::Id id)
    {
        return StoredTexts::get (id);
    }

    // For a worker that has delivered its result and is ending: never juce::Thread::stopThread,
    // which kills a thread that does not end in time; the exchange is cancelled and the wait
    // is bounded.
    template <typename Worker>
    void cancelAndWait (const std::unique_ptr<Worker>& worker)
    {
        if (worker != nullptr && worker->isThreadRunning())
        {
            worker->cancel();
            worker->waitForThreadToExit (AdManager::workerWaitMs);
        }
    }

    // Lets a worker go without waiting for it, whatever it is doing (a lookup, a connect, a
    // reply, a decode): cancelled, it ends by itself, and the keeper deletes it then.
    template <typename Worker>
    void release (std::unique_ptr<Worker>& worker)
    {
        if (worker == nullptr)
            return;

        worker->cancel();
        WorkerKeeper::adopt (std::move (worker));
    }
}

AdManager::AdManager() = default;

AdManager::~AdManager()
{
    // Closing the editor must not wait on the network: the workers are cancelled and handed
    // over; their replies find this manager gone.
    release (adFetch);
    release (viewFetch);
    release (imageFetch);
}

template <typename Result>
std::function<void (const Result&)> AdManager::makeHandOver (void (AdManager::*handler) (const Result&))
{
    juce::Component::SafePointer<AdManager> self (this);

    return [self, handler] (const Result& result)
    {
        juce::MessageManager::callAsync ([self, handler, result]
        {
            if (auto* manager = self.getComponent())
                (manager->*handler) (result);
        });
    };
}

bool AdManager::isUsableServiceAddress (const juce::URL& address)
{
    return WebRequest::mayAsk (address);
}

AdManager::Endpoints AdManager::getEndpoints() const
{
    const auto configured = settings.get (text (StoredTexts::Id::webServiceAddressKey)).trim();

    // The length first, so no other work on the text grows with it; then the trailing
    // slashes in one scan and one copy.
    if (configured.length() <= maxServiceAddressLength && WebAddress::isHttpOrHttps (configured))
    {
        const auto base = configured.trimCharactersAtEnd ("/");

        return { juce::URL (base + text (StoredTexts::Id::advertisementPath)),
                 juce::URL (base + text (StoredTexts::Id::viewRegistrationPath)) };
    }

    return { juce::URL (text (StoredTexts::Id::advertisementEndpoint)),
             juce::URL (text (StoredTexts::Id::viewRegistrationEndpoint)) };
}

void AdManager::fetchAdvertisement()
{
    if (adFetch != nullptr && adFetch->isThreadRunning())
        return;

    const auto instanceId = settings.get (text (StoredTexts::Id::instanceIdentifierKey));
    const auto& productId = text (StoredTexts::Id::productIdentifier);
    const auto endpoint = getEndpoints().advertisement;

    if (instanceId.isEmpty() || productId.isEmpty() || ! isUsableServiceAddress (endpoint))
    {
        reportNoAdvertisement();
        return;
    }

    adReplyCallback = makeHandOver<juce::String> (&AdManager::handleAdvertisementReply);

    const AsyncWebFetcher::Parameters parameters {
        { text (StoredTexts::Id::productParameterName), productId },
        { text (StoredTexts::Id::instanceParameterName), instanceId }
    };

    release (adFetch);
    adFetch = std::make_unique<AsyncWebFetcher> (endpoint, parameters, adReplyCallback,
                                                 text (StoredTexts::Id::requestMethodText));
    adFetch->startThread();
}

void AdManager::registerAdView()
{
    const auto instanceId = settings.get (text (StoredTexts::Id::instanceIdentifierKey));
    const auto endpoint = getEndpoints().viewRegistration;

    if (instanceId.isEmpty() || adPublicId.isEmpty() || ! isUsableServiceAddress (endpoint))
        return;

    viewReplyCallback = makeHandOver<juce::String> (&AdManager::handleViewReply);

    const AsyncWebFetcher::Parameters parameters {
        { text (StoredTexts::Id::advertisementParameterName), adPublicId },
        { text (StoredTexts::Id::instanceParameterName), instanceId }
    };

    // Replaces (and so cancels) an earlier registration still under way.
    release (viewFetch);
    viewFetch = std::make_unique<AsyncWebFetcher> (endpoint, parameters, viewReplyCallback,
                                                   text (StoredTexts::Id::postMethodText));
    viewFetch->startThread();
}

void AdManager::fetchImageFromUrl()
{
    try
    {
        imageCallback = makeHandOver<juce::Image> (&AdManager::handleImage);
        release (imageFetch);
        imageFetch = std::make_unique<AsyncImageFetcher> (juce::URL (imageUrl), imageCallback);
        imageFetch->startThread();
    }
    catch (const std::exception&)
    {
        // Nothing more happens: the panel is then never told that the advertisement is ready.
    }
}

void AdManager::handleAdvertisementReply (const juce::String& reply)
{
    cancelAndWait (adFetch);

    // The worker already refuses longer replies; the check here keeps this entry point
    // safe for any caller. JUCE's parser only ever sees strict JSON that it reads without
    // deep recursion or integer overflow; anything else is no advertisement.
    if (reply.getNumBytesAsUTF8() > (size_t) WebRequest::maxReplyBytes
        || ! JsonReplyChecker::isSafeToParse (reply, maxJsonNesting))
    {
        reportNoAdvertisement();
        return;
    }

    const auto parsed = juce::JSON::parse (reply);
    auto* object = parsed.getDynamicObject();

    // An array or a string is not an object; an empty object carries no advertisement.
    if (object == nullptr || object->getProperties().isEmpty())
    {
        reportNoAdvertisement();
        return;
    }

    const auto field = [object] (const char* name) { return object->getProperty (name).toString(); };

    adPublicId = field ("ad_public_id");
    adCopy = field ("ad_copy");
    adCopyHighlighted = field ("ad_copy_highlighted");
    imageUrl = field ("image_url");
    linkUrl = field ("link_url");
    linkButtonText = field ("link_button_text");

    fetchImageFromUrl();
}

void AdManager::handleImage (const juce::Image& image)
{
    cancelAndWait (imageFetch);
    adImage = image;

    if (onAdReady != nullptr)
        onAdReady();
}

void AdManager::handleViewReply (const juce::String&)
{
    cancelAndWait (viewFetch);
}

void AdManager::reportNoAdvertisement()
{
    if (onNoAdvertisement != nullptr)
        onNoAdvertisement();
}
