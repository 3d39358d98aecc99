// The leaderboard button of the title and the result: the service's own screen where it has one,
// and for the desktop's local leaderboard, which has none, its bests and achievements in a dialog.
#pragma once

#include <string>

#include "platform/services/desktop/local_leaderboard.h"

namespace vexatune {

/// What the leaderboard button does: with the player signed in, the service's boards (and the
/// local one's dialog); otherwise the "not logged in" message and a sign-in.
void openLeaderboards();

/// The dialog's text in the player's language: each board's best and the achievements unlocked,
/// named for the player (the service keeps them under ids such as "MaxScore").
std::string leaderboardDialogText(const LocalLeaderboard& board);
void showLeaderboardDialog(const LocalLeaderboard& board);

}  // namespace vexatune
