# The tests write their own WAV, FLAC and Ogg files.
pkg_check_modules(TEST_SNDFILE REQUIRED IMPORTED_TARGET sndfile)
target_link_libraries(${name}_tests PRIVATE PkgConfig::TEST_SNDFILE)
