#include "platform/PlatformPaths.h"

#include "support/ScopedTestHome.h"

#include <gtest/gtest.h>

TEST (PlatformPaths, HostExecutableIsThisTestProgram)
{
    const juce::File host (PlatformPaths::getHostExecutablePath());
    EXPECT_TRUE (host.existsAsFile()) << host.getFullPathName();
    EXPECT_EQ (host.getFileName(), "ProcessorTests");
}

TEST (PlatformPaths, SettingsFolderIsBelowTheConfigFolder)
{
    EXPECT_EQ (PlatformPaths::getSettingsFolderName ("Vendor"), ".config/Vendor");
}

TEST (PlatformPaths, SharedDocumentsFolderFollowsHome)
{
    ScopedTestHome home;
    EXPECT_TRUE (PlatformPaths::getSharedDocumentsFolder().isAChildOf (home.getFolder()))
        << PlatformPaths::getSharedDocumentsFolder().getFullPathName();
}
