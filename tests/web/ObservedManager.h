#pragma once

// An advertisement manager for the web tests whose outcomes (an advertisement ready, or
// none) are counted, and a bounded wait for the first of them. Message thread (the test's).

#include "web/AdManager.h"

#include "support/MessageLoop.h"

#include <memory>

struct ObservedManager
{
    ObservedManager()
    {
        manager->onAdReady = [this] { ++ready; };
        manager->onNoAdvertisement = [this] { ++noAdvertisement; };
    }

    bool waitForOutcome (int timeoutMs = 15000)
    {
        return runMessageLoopUntil ([this] { return ready + noAdvertisement > 0; }, timeoutMs);
    }

    std::unique_ptr<AdManager> manager = std::make_unique<AdManager>();
    int ready = 0;
    int noAdvertisement = 0;
};
