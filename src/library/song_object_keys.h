// Member names of the song object, the JSON form of a song shared by the host's song list, the
// built-in list and the recent list.
#pragma once

namespace vexatune {

inline constexpr char kKeyForSongTitle[] = "KEY_FOR_SONG_TITLE";
inline constexpr char kKeyForSongId[] = "KEY_FOR_SONG_ID";
inline constexpr char kKeyForUid[] = "KEY_FOR_UID";
inline constexpr char kKeyForArtistName[] = "KEY_FOR_ARTIST_NAME";
inline constexpr char kKeyForAlbumName[] = "KEY_FOR_ALBUM_NAME";
inline constexpr char kKeyForAlbumImageName[] = "KEY_FOR_ALBUM_IMAGE_NAME";
inline constexpr char kKeyForAudioFileName[] = "KEY_FOR_AUDIO_FILE_NAME";
inline constexpr char kKeyForAudioPath[] = "KEY_FOR_AUDIO_PATH";
inline constexpr char kKeyForAssetUrl[] = "KEY_FOR_ASSET_URL";
inline constexpr char kKeyForScoreFileName[] = "KEY_FOR_SCORE_FILE_NAME";
inline constexpr char kKeyForIsMidi[] = "KEY_FOR_IS_MIDI";
inline constexpr char kKeyForIsRmc[] = "KEY_FOR_IS_RMC";
inline constexpr char kKeyForHasEasy[] = "KEY_FOR_HAS_EASY";
inline constexpr char kKeyForHasNormal[] = "KEY_FOR_HAS_NORMAL";
inline constexpr char kKeyForHasHard[] = "KEY_FOR_HAS_HARD";
inline constexpr char kKeyForHasCrazy[] = "KEY_FOR_HAS_CRAZY";
inline constexpr char kKeyForIsEndless[] = "KEY_FOR_IS_ENDLESS";
/// The one member of the built-in list file: an array of song objects.
inline constexpr char kKeyForRmcList[] = "KEY_FOR_RMC_LIST";

}  // namespace vexatune
