# The music library tests write their own audio files and tag them.
pkg_check_modules(LIBRARY_TEST_SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(LIBRARY_TEST_TAGLIB REQUIRED IMPORTED_TARGET taglib)
# ... and write an index as an older version left it.
pkg_check_modules(LIBRARY_TEST_SQLITE REQUIRED IMPORTED_TARGET sqlite3)
target_sources(${name}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/platform/support/audio_files.cpp
                                     ${CMAKE_CURRENT_SOURCE_DIR}/library/support/music_folder.cpp)
target_link_libraries(${name}_tests PRIVATE PkgConfig::LIBRARY_TEST_SNDFILE PkgConfig::LIBRARY_TEST_TAGLIB
                                          PkgConfig::LIBRARY_TEST_SQLITE)
