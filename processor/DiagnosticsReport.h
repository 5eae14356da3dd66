#pragma once

// The plain-text diagnostics report that the user copies to the clipboard with a
// Shift-click on the logo (the plug-in keeps no log): build, host, format and system facts,
// the audio settings the host gave, the live model and the realtime manager's view of it.
// Also the build-date helpers that describe the build time relative to now, for the
// report and the info bar's hint.
//
// Message thread: the report reads the processor's atomics once each, the settings file
// and the host's executable path. The date helpers keep no state and run on any thread.

#include <juce_audio_processors/juce_audio_processors.h>

class PluginProcessor;

// The whole report: "Debug Info: ", a blank line, the processor section, then the realtime
// manager's section.
juce::String makeDiagnosticsReport (const PluginProcessor& processor);

// The processor section: "-- Processor --" and one labelled line per value.
juce::String makeProcessorDebugSection (const PluginProcessor& processor);

// "VST", "VST3", "AU", "AAX", "Standalone", else "Unknown Format".
juce::String getWrapperFormatName (juce::AudioProcessor::WrapperType wrapperType);

// A float written with at most six significant digits and no trailing zeros (%g):
// 44100, 33, 59.8383.
juce::String formatReportNumber (float value);

// The compiler's date ("Nov 22 2026", a one-digit day padded with a blank) and time
// ("14:42:55") of this build.
juce::String getBuildDateText();
juce::String getBuildTimeText();

// The build time described relative to now, for example "Today - 5 minutes ago".
juce::String getBuildDateDescription();

// The compiler's date and time texts as a local time; time 0 when they do not parse.
juce::Time parseBuildDateTime (const juce::String& date, const juce::String& time);

// "Unknown" for time 0; "Today - ...", "Yesterday - at 2:42pm", "Tomorrow - at ...",
// "Two" to "Five" "Days Ago - at ...", else "Nov 22, 2026".
juce::String formatRelativeTime (juce::Time time, juce::Time now);

// Calendar days from a's local date to b's local date (days of 23 or 25 hours count as one).
int daysBetween (juce::Time a, juce::Time b);

// Local time of day on a 12-hour clock: "2:42pm", "12:05am".
juce::String formatTimeOfDay (juce::Time time);
