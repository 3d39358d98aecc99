// The road from a touched difficulty to a chart ready to play: a piano song's score file, a song of
// the player's own from its chart cache file when one stands for its chart (NoteListModel::hasCache),
// otherwise a fresh analysis of its audio, whose chart replaces the file. The mode layer
// runs it when a difficulty is touched, the game program for a song given on its command line.
// "NOTIFICATION_ANALYZE_FINISHED" says the chart is ready; a decode failure ends the analysis
// through the decode entry points instead.
#pragma once

namespace vexatune {

class ChartLoader {
public:
    /// Seconds between the request and the chart work, so the loading indicator is drawn first.
    static constexpr float kStartDelaySec = 0.1f;

    /// For the selected song at the selected difficulty: purges the chart, resets the play's
    /// counters, marks the analysis as running and shows the loading indicator; kStartDelaySec
    /// later runs startAnalyzeInternal(). Main thread.
    static void startAnalyze();
    /// Logs the play with analytics, then reads the score file or the cache file on the next
    /// main-thread turn and posts the notification, or starts the analysis (the host decodes the song and the
    /// completion posts it).
    static void startAnalyzeInternal();
    /// The application went to the background: an analysis under way stops at once, its decode
    /// with it (MusicLibManager::stopAnalysis), but the chart stays asked for: the analysing flag
    /// stays set, and so does the indicator.
    static void onEnterBackground();
    /// The application came back: an analysis stopped by onEnterBackground starts again.
    static void onEnterForeground();
    /// Wall-clock seconds since the last startAnalyze(), for the log of how long a player waited.
    static double secondsSinceAsked();
    /// Whether startAnalyzeInternal() is still to come (the kStartDelaySec after startAnalyze()).
    static bool isStartPending();
};

}  // namespace vexatune
