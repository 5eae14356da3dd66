#include "processor/DiagnosticsReport.h"

#include "platform/PlatformPaths.h"
#include "processor/PluginProcessor.h"
#include "resources/StoredTexts.h"

#include <cmath>
#include <limits>

namespace
{
const char* const yes = "Yes";
const char* const no = "No";

const char* yesNo (bool value) noexcept
{
    return value ? yes : no;
}

juce::String languageStandardText()
{
    const auto standard = (long) __cplusplus;
    const char* name = standard >= 202002L ? "C++20"
                     : standard >= 201703L ? "C++17"
                     : standard >= 201402L ? "C++14"
                                           : "C++11";
    return juce::String (name) + " (" + juce::String ((juce::int64) standard) + ")";
}

// The three usual ways to spot a NaN, on a value the optimiser cannot see through: a build
// with fast math would answer "No" to some of them, which is what the line is there to show.
juce::String nanDetectionText()
{
    volatile float x = std::numeric_limits<float>::quiet_NaN();
    const float value = x;
    const float again = x;

    return juce::String ("std::isnan ") + yesNo (std::isnan (value))
         + ", !std::isfinite " + yesNo (! std::isfinite (value))
         + ", x != x " + yesNo (value != again);
}

juce::String spinModeText (const juce::AudioParameterInt* parameter)
{
    if (parameter == nullptr)
        return {};

    switch (parameter->get())
    {
        case 1:  return "Spindown";
        case 2:  return "Spinup";
        default: return {};
    }
}

const char* const monthNames[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };

juce::Time localMidnightOf (juce::Time t)
{
    return juce::Time (t.getYear(), t.getMonth(), t.getDayOfMonth(), 0, 0, 0, 0, true);
}
} // namespace

//==============================================================================
juce::String makeDiagnosticsReport (const PluginProcessor& processor)
{
    juce::String manager;

    if (processor.realtimeManager != nullptr)
        manager = processor.realtimeManager->getDebugText();

    return "Debug Info: \n" + juce::String ("\n") + makeProcessorDebugSection (processor) + "\n" + manager;
}

juce::String makeProcessorDebugSection (const PluginProcessor& p)
{
    const auto hostPath = PlatformPaths::getHostExecutablePath();
    const auto& curve = p.curve;

    juce::String channelLayout ("Unknown Channel Layout");

    if (p.getTotalNumInputChannels() > 0)
    {
        const auto* inputBus = p.getBus (true, 0);
        channelLayout = (inputBus != nullptr ? inputBus->getCurrentLayout() : juce::AudioChannelSet()).getDescription();
    }

    // The parameter reads as on from 0.5 upwards.
    const bool spinningDown = p.spinDownParameter != nullptr && p.spinDownParameter->get();

    juce::String s ("-- Processor --");
    s << "\nBuilt: " << getBuildDateDescription()
      << "\nApplication: " << p.getName()
      << "\nVersion: " << StoredTexts::get (StoredTexts::Id::versionText)
      << "\nFormat: " << getWrapperFormatName (p.wrapperType)
      << "\nOS: " << juce::SystemStats::getOperatingSystemName()
      << "\nDAW: " << juce::PluginHostType().getHostDescription()
      << "\nHost Path: " << hostPath
      << "\nHost File: " << juce::File (hostPath).getFileNameWithoutExtension()
      << "\nIs Audacity: " << yesNo (isHostAudacity())
      << "\nIs Non Realtime: " << yesNo (p.isNonRealtime())
      << "\nChannel Layout: " << channelLayout
      << "\nSample Rate: " << formatReportNumber (p.sampleRate.load())
      << "\nPrepare To Play Samples Per Block: " << p.prepareBlockSize.load()
      << "\nCurrent Samples In Block: " << p.currentBlockSize.load()
      << "\nMax Samples Per Block: " << p.maxBlockSize.load()
      << "\nInput Channels: " << p.getTotalNumInputChannels()
      << "\nOutput Channels: " << p.getTotalNumOutputChannels()
      << "\nProcessor: " << juce::SystemStats::getCpuVendor()
      << "\nArchitecture: " << "64"
      << "\nRAM: " << juce::SystemStats::getMemorySizeInMegabytes() << " MB"
      << "\nJUCE: " << juce::SystemStats::getJUCEVersion().replace ("JUCE ", "")
      << "\nC++ Standard: " << languageStandardText()
      << "\nBuild Type: " << "Release"
      << "\nFast Math: " << "No"
      << "\nNaN Detected: " << nanDetectionText()
      << "\nBuild Date: " << getBuildDateText()
      << "\nBuild Time: " << getBuildTimeText()
      << "\nInstance: " << p.settings.get (SettingsManager::getInstanceIdentifierKey())
      << "\nProduct: " << StoredTexts::get (StoredTexts::Id::productIdentifier)
      << "\nBuy Page UTM Source: " << StoredTexts::get (StoredTexts::Id::webPageFirstParameterValue)
      << "\nBuy Page UTM Medium: " << StoredTexts::get (StoredTexts::Id::webPageSecondParameterValue)
      << "\nStartPoint X: " << formatReportNumber (curve.startPointX)
      << "\nStartPoint Y: " << formatReportNumber (curve.startPointY)
      << "\nControl1 X: " << formatReportNumber (curve.control1X)
      << "\nControl1 Y: " << formatReportNumber (curve.control1Y)
      << "\nControl2 X: " << formatReportNumber (curve.control2X)
      << "\nControl2 Y: " << formatReportNumber (curve.control2Y)
      << "\nEndPoint X: " << formatReportNumber (curve.endPointX)
      << "\nEndPoint Y: " << formatReportNumber (curve.endPointY)
      << "\nPreset Name: " << p.presetName.get()
      << "\nShould Fade Out: " << yesNo (p.shouldFadeOut.load())
      << "\nIs Spinning Down: " << yesNo (spinningDown)
      << "\nSpin Mode: " << spinModeText (p.spinDownModeParameter);
    return s;
}

juce::String getWrapperFormatName (juce::AudioProcessor::WrapperType wrapperType)
{
    switch (wrapperType)
    {
        case juce::AudioProcessor::wrapperType_VST:        return "VST";
        case juce::AudioProcessor::wrapperType_VST3:       return "VST3";
        case juce::AudioProcessor::wrapperType_AudioUnit:  return "AU";
        case juce::AudioProcessor::wrapperType_AAX:        return "AAX";
        case juce::AudioProcessor::wrapperType_Standalone: return "Standalone";
        default:                                           return "Unknown Format";
    }
}

juce::String formatReportNumber (float value)
{
    // The library writes a double through a stream in the classic locale with six
    // significant digits (as %g does), whatever numeric locale the host has set.
    return juce::String ((double) value);
}

//==============================================================================
juce::String getBuildDateText()
{
    return __DATE__;
}

juce::String getBuildTimeText()
{
    return __TIME__;
}

juce::String getBuildDateDescription()
{
    const auto now = juce::Time::getCurrentTime();
    const auto build = parseBuildDateTime (getBuildDateText(), getBuildTimeText());
    return formatRelativeTime (build, now);
}

juce::Time parseBuildDateTime (const juce::String& date, const juce::String& time)
{
    // The compiler pads a one-digit day with a second blank ("Nov  2 2026").
    auto dateTokens = juce::StringArray::fromTokens (date, " ", "");
    dateTokens.removeEmptyStrings (true);
    const auto timeTokens = juce::StringArray::fromTokens (time, ":", "");

    if (dateTokens.size() != 3 || timeTokens.size() != 3)
        return juce::Time (0);

    const int m = juce::String ("JanFebMarAprMayJunJulAugSepOctNovDec").indexOf (dateTokens[0]);

    if (dateTokens[0].length() != 3 || m < 0 || m % 3 != 0)
        return juce::Time (0);

    return juce::Time (dateTokens[2].getIntValue(), m / 3, dateTokens[1].getIntValue(),
                       timeTokens[0].getIntValue(), timeTokens[1].getIntValue(), timeTokens[2].getIntValue(),
                       0, true);
}

juce::String formatRelativeTime (juce::Time time, juce::Time now)
{
    if (time.toMilliseconds() == 0)
        return "Unknown";

    const int days = daysBetween (time, now);
    const auto at = formatTimeOfDay (time);

    if (days == 0)
    {
        const auto d = (now.toMilliseconds() - time.toMilliseconds()) / 1000;
        const auto s = d < 0 ? -d : d;
        const auto minutes = s / 60;

        juce::String amount;

        if (s < 45)                amount = "a few seconds";
        else if (minutes < 2)      amount = "a minute";
        else if (minutes < 60)     amount = juce::String (minutes) + " minutes";
        else if (s < 7200)         amount = "an hour";
        else                       amount = juce::String (s / 3600) + " hours";

        auto text = "Today - " + (d < 0 ? "in " + amount : amount + " ago");

        if (s >= 3600)
            text << " at " << at;

        return text;
    }

    if (days == 1)
        return "Yesterday - at " + at;

    if (days == -1)
        return "Tomorrow - at " + at;

    if (days >= 2 && days <= 5)
    {
        const char* const counts[] = { "Two", "Three", "Four", "Five" };
        return juce::String (counts[days - 2]) + " Days Ago - at " + at;
    }

    return juce::String (monthNames[time.getMonth()]) + " " + juce::String (time.getDayOfMonth())
         + ", " + juce::String (time.getYear());
}

int daysBetween (juce::Time a, juce::Time b)
{
    const auto seconds = (double) (localMidnightOf (b).toMilliseconds() - localMidnightOf (a).toMilliseconds()) / 1000.0;
    return (int) std::lround (seconds / 86400.0);
}

juce::String formatTimeOfDay (juce::Time time)
{
    const int hours = time.getHours();
    const int hours12 = hours % 12 == 0 ? 12 : hours % 12;

    return juce::String (hours12) + ":" + juce::String (time.getMinutes()).paddedLeft ('0', 2)
         + (hours < 12 ? "am" : "pm");
}
