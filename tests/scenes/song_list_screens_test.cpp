// Pictures of the song list with a few songs, the search layer open over it and the artist list,
// compared with references in tests/scenes/reference/.
#include "scenes/support/song_list_fixture.h"

namespace vexatune::testing {
namespace {

// Sets up a fixed library with saved results, opens the song list on one tab and compares the
// frame with a stored picture. The data goes in before the scene exists, so its first search
// already finds it.
class SongListScreens : public SongListFixture {
protected:
    void SetUp() override {
        SongListFixture::SetUp();
        golden = std::make_unique<StageGolden>(clock);
        // Added after the base SetUp, which assigns the three-song table and would drop an earlier
        // entry.
        host.songs.push_back({"A Very Long Song Title That Wraps Onto Two Lines", "Lena Marsh"});
        // Ids count the matching songs in table order: with no keyword, id-0 is Neon Steps and
        // id-2 is Paper Boats.
        UserDataManager::sharedInstance()->saveResult("id-0", GameRankS);
        UserDataManager::sharedInstance()->saveResult("id-2", GameRankB);
    }
    void TearDown() override {
        golden.reset();
        SongListFixture::TearDown();
    }
    void expectMatches(const std::string& name) { golden->expectMatches("../../scenes/reference/" + name); }
    void showTab(SelectMusicScene::Tab tab) {
        tap(scene->getTabButton(tab));
        wait(0.5);
    }
    std::unique_ptr<StageGolden> golden;
};

TEST_F(SongListScreens, Songs) {
    openSongList();
    showTab(SelectMusicScene::kTabSongs);
    expectMatches("song_list.png");
}

TEST_F(SongListScreens, SearchLayerOpen) {
    openSongList();
    showTab(SelectMusicScene::kTabSongs);
    tap(scene->getSearchButton());
    // The keyword is typed but not submitted, so no search for it has been asked for yet.
    scene->getChildByTag<SearchLayer>(SearchLayer::kTag)->getTextField()->insertText("neon");
    wait(0.2);
    expectMatches("search_layer.png");
}

TEST_F(SongListScreens, Artists) {
    openSongList();
    showTab(SelectMusicScene::kTabArtists);
    expectMatches("artist_list.png");
}

}  // namespace
}  // namespace vexatune::testing
