# The scan benchmark tags its own songs with the test helpers.
pkg_check_modules(BENCH_SCAN_SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(BENCH_SCAN_TAGLIB REQUIRED IMPORTED_TARGET taglib)
target_sources(bench-${name} PRIVATE ${VEXATUNE_SOURCE_DIR}/tests/platform/support/audio_files.cpp
                                     ${VEXATUNE_SOURCE_DIR}/tests/library/support/music_folder.cpp)
target_include_directories(bench-${name} PRIVATE ${VEXATUNE_SOURCE_DIR}/tests)
target_compile_definitions(bench-${name} PRIVATE VEXATUNE_SOURCE_DIR="${VEXATUNE_SOURCE_DIR}")
target_link_libraries(bench-${name} PRIVATE PkgConfig::BENCH_SCAN_SNDFILE PkgConfig::BENCH_SCAN_TAGLIB)
