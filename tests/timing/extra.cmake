# The timing tests write songs with libsndfile (the platform tests' helpers), watch SDL2_mixer's
# output through a post-mix effect, and read what SDL's disk audio driver wrote.
pkg_check_modules(TIMING_SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(TIMING_SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
target_sources(${name}_tests PRIVATE ${VEXATUNE_SOURCE_DIR}/tests/platform/support/audio_files.cpp)
target_link_libraries(${name}_tests PRIVATE PkgConfig::TIMING_SNDFILE PkgConfig::TIMING_SDL2_MIXER)
# A minute of music in real time on the disk driver's own pace.
set(slow_tests "PlayClockOnADriftingDevice.*")
