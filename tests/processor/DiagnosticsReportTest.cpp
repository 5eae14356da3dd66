#include "processor/DiagnosticsReport.h"

#include "processor/ProcessorTestSupport.h"
#include "resources/StoredTexts.h"

#include <gtest/gtest.h>

namespace
{
    // 22 November 2026, 14:42:55 local time: the build of the examples.
    juce::Time buildTime() { return juce::Time (2026, 10, 22, 14, 42, 55, 0, true); }

    juce::Time at (int year, int month, int day, int hours, int minutes, int seconds = 0)
    {
        return juce::Time (year, month, day, hours, minutes, seconds, 0, true);
    }
}

TEST (BuildDate, RelativeDescriptions)
{
    const auto build = buildTime();
    const struct { juce::Time now; const char* text; } cases[] = {
        { build + juce::RelativeTime::seconds (30),    "Today - a few seconds ago" },
        { build + juce::RelativeTime::seconds (44),    "Today - a few seconds ago" },
        { build + juce::RelativeTime::seconds (50),    "Today - a minute ago" },
        { build + juce::RelativeTime::seconds (150),   "Today - 2 minutes ago" },
        { build + juce::RelativeTime::seconds (3599),  "Today - 59 minutes ago" },
        { build + juce::RelativeTime::seconds (3600),  "Today - an hour ago at 2:42pm" },
        { build + juce::RelativeTime::seconds (7300),  "Today - 2 hours ago at 2:42pm" },
        { build - juce::RelativeTime::minutes (10),    "Today - in 10 minutes" },
        { build - juce::RelativeTime::seconds (20),    "Today - in a few seconds" },
        { build - juce::RelativeTime::hours (2),       "Today - in 2 hours at 2:42pm" },
        { at (2026, 10, 23, 0, 1),                     "Yesterday - at 2:42pm" },
        { at (2026, 10, 24, 9, 0),                     "Two Days Ago - at 2:42pm" },
        { at (2026, 10, 25, 9, 0),                     "Three Days Ago - at 2:42pm" },
        { at (2026, 10, 27, 23, 59),                   "Five Days Ago - at 2:42pm" },
        { at (2026, 10, 28, 9, 0),                     "Nov 22, 2026" },
        { at (2026, 10, 21, 23, 0),                    "Tomorrow - at 2:42pm" },
        { at (2026, 10, 20, 9, 0),                     "Nov 22, 2026" },
        { at (2027, 0, 3, 9, 0),                       "Nov 22, 2026" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (formatRelativeTime (build, c.now), c.text) << c.now.toString (true, true);

    EXPECT_EQ (formatRelativeTime (juce::Time (0), buildTime()), "Unknown");
}

TEST (BuildDate, ParsesTheCompilersTexts)
{
    EXPECT_EQ (parseBuildDateTime ("Nov 22 2026", "14:42:55"), buildTime());
    EXPECT_EQ (parseBuildDateTime ("Nov  2 2026", "14:42:55"), at (2026, 10, 2, 14, 42, 55)) << "blank-padded day";
    EXPECT_EQ (parseBuildDateTime ("Jan 01 2026", "00:00:00"), at (2026, 0, 1, 0, 0, 0));

    const struct { const char* date; const char* time; } unparsable[] = {
        { "Foo 22 2026", "14:42:55" },
        { "nov 22 2026", "14:42:55" },
        { "Nove 22 2026", "14:42:55" },
        { "anF 22 2026", "14:42:55" },   // found in the month text, but not at a month's start
        { "Nov 22", "14:42:55" },
        { "Nov 22 2026", "14:42" },
        { "", "" },
    };

    for (const auto& c : unparsable)
    {
        EXPECT_EQ (parseBuildDateTime (c.date, c.time).toMilliseconds(), 0) << c.date << " " << c.time;
        EXPECT_EQ (formatRelativeTime (parseBuildDateTime (c.date, c.time), buildTime()), "Unknown");
    }
}

TEST (BuildDate, TimeOfDayOnATwelveHourClock)
{
    EXPECT_EQ (formatTimeOfDay (at (2026, 10, 22, 14, 42)), "2:42pm");
    EXPECT_EQ (formatTimeOfDay (at (2026, 10, 22, 0, 5)), "12:05am");
    EXPECT_EQ (formatTimeOfDay (at (2026, 10, 22, 12, 0)), "12:00pm");
    EXPECT_EQ (formatTimeOfDay (at (2026, 10, 22, 11, 59)), "11:59am");
}

TEST (BuildDate, DaysCountCalendarDates)
{
    EXPECT_EQ (daysBetween (at (2026, 10, 22, 23, 59), at (2026, 10, 23, 0, 1)), 1);
    EXPECT_EQ (daysBetween (at (2026, 10, 23, 0, 1), at (2026, 10, 22, 23, 59)), -1);
    EXPECT_EQ (daysBetween (at (2026, 10, 22, 0, 0), at (2026, 10, 22, 23, 59)), 0);
    EXPECT_EQ (daysBetween (at (2026, 2, 1, 12, 0), at (2026, 3, 1, 12, 0)), 31) << "across a daylight-saving change";
    EXPECT_EQ (daysBetween (at (2026, 11, 31, 12, 0), at (2027, 0, 1, 12, 0)), 1);
}

TEST (DiagnosticsReport, WrapperFormatNames)
{
    using P = juce::AudioProcessor;
    const struct { P::WrapperType type; const char* name; } cases[] = {
        { P::wrapperType_VST, "VST" },           { P::wrapperType_VST3, "VST3" },
        { P::wrapperType_AudioUnit, "AU" },      { P::wrapperType_AAX, "AAX" },
        { P::wrapperType_Standalone, "Standalone" },
        { P::wrapperType_Undefined, "Unknown Format" },
        { P::wrapperType_AudioUnitv3, "Unknown Format" },
        { P::wrapperType_Unity, "Unknown Format" },
        { P::wrapperType_LV2, "Unknown Format" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (getWrapperFormatName (c.type), c.name);
}

TEST (DiagnosticsReport, NumbersHaveAtMostSixSignificantDigits)
{
    EXPECT_EQ (formatReportNumber (44100.0f), "44100");
    EXPECT_EQ (formatReportNumber (33.0f), "33");
    EXPECT_EQ (formatReportNumber (59.83828f), "59.8383");
    EXPECT_EQ (formatReportNumber (0.0f), "0");
    EXPECT_EQ (formatReportNumber (1.0e-7f), "1e-07");
    EXPECT_EQ (formatReportNumber (1234567.0f), "1.23457e+06");
}

class DiagnosticsReportTest : public ProcessorFixture
{
protected:
    // The report's lines; each label starts a line of its own.
    static juce::StringArray linesOf (const juce::String& report)
    {
        return juce::StringArray::fromLines (report);
    }
};

TEST_F (DiagnosticsReportTest, ReportHasTheExactLinesWithTheProcessorsLiveValues)
{
    prepare (48000.0, 256);
    processor->spinDownParameter->setValueNotifyingHost (1.0f);
    processor->spinDownModeParameter->setValueNotifyingHost (1.0f);  // mode 2
    renderBlocks (1, 100);

    processor->curve.control1X = 59.83828f;
    processor->curve.endPointY = 12.5f;
    processor->presetName.set ("My Stop");
    processor->shouldFadeOut.exchange (false);

    const auto builtBefore = getBuildDateDescription();
    const auto report = processor->getDebugInfo();
    const auto builtAfter = getBuildDateDescription();

    const auto hostPath = juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFullPathName();
    const auto instance = processor->settings.get (SettingsManager::getInstanceIdentifierKey());
    ASSERT_EQ (instance.length(), 32);

    const juce::String expected[] = {
        "Debug Info: ",
        "",
        "-- Processor --",
        "Built: (checked below)",
        "Application: Ostrel Spindown",
        "Version: 3.0.0",
        "Format: Unknown Format",
        "OS: " + juce::SystemStats::getOperatingSystemName(),
        "DAW: " + juce::String (juce::PluginHostType().getHostDescription()),
        "Host Path: " + hostPath,
        "Host File: " + juce::File (hostPath).getFileNameWithoutExtension(),
        "Is Audacity: No",
        "Is Non Realtime: No",
        "Channel Layout: Stereo",
        "Sample Rate: 48000",
        "Prepare To Play Samples Per Block: 256",
        "Current Samples In Block: 100",
        "Max Samples Per Block: 256",
        "Input Channels: 2",
        "Output Channels: 2",
        "Processor: " + juce::SystemStats::getCpuVendor(),
        "Architecture: 64",
        "RAM: " + juce::String (juce::SystemStats::getMemorySizeInMegabytes()) + " MB",
        "JUCE: v7.0.5",
        "C++ Standard: C++17 (201703)",
        "Build Type: Release",
        "Fast Math: No",
        "NaN Detected: std::isnan Yes, !std::isfinite Yes, x != x Yes",
        "Build Date: " + getBuildDateText(),
        "Build Time: " + getBuildTimeText(),
        "Instance: " + instance,
        "Product: ostrel-spindown",
        "Buy Page UTM Source: plugin",
        "Buy Page UTM Medium: ostrel-spindown-info",
        "StartPoint X: 0",
        "StartPoint Y: 0",
        "Control1 X: 59.8383",
        "Control1 Y: 20",
        "Control2 X: 66",
        "Control2 Y: 80",
        "EndPoint X: 100",
        "EndPoint Y: 12.5",
        "Preset Name: My Stop",
        "Should Fade Out: No",
        "Is Spinning Down: Yes",
        "Spin Mode: Spinup",
        "-- Manager --",
        "Message Thread Queue Pending: " + juce::String (processor->realtimeManager->queue.getNumPending()),
        "Is Spinning Down: On",
        "",
        "-- Debug Log --",
        "No log data available.",
    };

    const auto lines = linesOf (report);
    ASSERT_EQ (lines.size(), (int) std::size (expected)) << report;

    for (int i = 0; i < lines.size(); ++i)
    {
        if (i == 3)
        {
            EXPECT_TRUE (lines[i] == "Built: " + builtBefore || lines[i] == "Built: " + builtAfter) << lines[i];
            EXPECT_NE (lines[i], "Built: Unknown");
            continue;
        }
        EXPECT_EQ (lines[i], expected[i]) << "line " << i;
    }

    EXPECT_TRUE (report.endsWith ("\n\n-- Debug Log --\nNo log data available."));
    EXPECT_FALSE (report.containsChar ('\r'));
}

TEST_F (DiagnosticsReportTest, DefaultsAndAHostWithoutInputs)
{
    ASSERT_TRUE (processor->getBus (true, 0)->enable (false));
    ASSERT_EQ (processor->getTotalNumInputChannels(), 0);

    const auto lines = linesOf (processor->getDebugInfo());
    for (const auto* line : { "Channel Layout: Unknown Channel Layout", "Input Channels: 0", "Sample Rate: 44100",
                              "Current Samples In Block: 512", "StartPoint X: 0", "StartPoint Y: 0", "Control1 X: 33",
                              "Control1 Y: 20", "Control2 X: 66", "Control2 Y: 80", "EndPoint X: 100", "EndPoint Y: 100",
                              "Preset Name: Default Preset", "Should Fade Out: Yes", "Is Spinning Down: No",
                              "Spin Mode: Spindown", "Is Spinning Down: Off" })
        EXPECT_TRUE (lines.contains (line)) << line;
}

TEST_F (DiagnosticsReportTest, MissingInstanceIdentifierGivesAnEmptyValue)
{
    ASSERT_TRUE (processor->settings.remove ({ SettingsManager::getInstanceIdentifierKey() }));
    EXPECT_TRUE (linesOf (processor->getDebugInfo()).contains ("Instance: "));
}
