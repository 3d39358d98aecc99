# The music library tests write their own audio files and tag them.
pkg_check_modules(LIBRARY_TEST_SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(LIBRARY_TEST_TAGLIB REQUIRED IMPORTED_TARGET taglib)
target_sources(${name}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/platform/support/audio_files.cpp
                                     ${CMAKE_CURRENT_SOURCE_DIR}/library/support/music_folder.cpp)
target_link_libraries(${name}_tests PRIVATE PkgConfig::LIBRARY_TEST_SNDFILE PkgConfig::LIBRARY_TEST_TAGLIB)
# The index tests hold locks on the index and damage it behind the library's back.
target_link_libraries(${name}_tests PRIVATE PkgConfig::SQLITE3)
