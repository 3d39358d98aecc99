// The names of the notifications the game posts through the engine's notification centre, in one
// place so that a poster and its observers cannot spell a name two ways.
#pragma once

namespace vexatune {

/// Posted on the main thread when a chart is ready to play: after an analysis, or after a chart
/// came from its cache file, a score file or the endless set. The mode-selection layer starts the
/// stage on it.
inline constexpr const char* kNotificationAnalyzeFinished = "NOTIFICATION_ANALYZE_FINISHED";

/// Posted by the application delegate just before it posts the "did enter background" one; the
/// stage and the mode-selection layer pause on either, whichever comes first.
inline constexpr const char* kNotificationApplicationWillEnterBackground =
    "NOTIFICATION_APPLICATION_WILL_ENTER_BACKGROUND";
/// Posted by the application delegate when the application has gone to the background.
inline constexpr const char* kNotificationApplicationDidEnterBackground =
    "NOTIFICATION_APPLICATION_DID_ENTER_BACKGROUND";
/// Posted by the application delegate when the application comes back to the foreground.
inline constexpr const char* kNotificationApplicationWillEnterForeground =
    "NOTIFICATION_APPLICATION_WILL_ENTER_FOREGROUND";

/// Posted with the touched ArtistModel as object when a row of the artist list is touched.
inline constexpr const char* kNotificationArtistSelected = "NOTIFICATION_ARTIST_SELECTED";
/// Posted (no object) when the "Back To Artists" row of an artist's songs is touched.
inline constexpr const char* kNotificationBackToArtist = "NOTIFICATION_BACK_TO_ARTIST";

}  // namespace vexatune
