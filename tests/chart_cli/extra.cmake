# The tests run the real program, write their own audio files and tag them.
pkg_check_modules(CLI_TEST_SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(CLI_TEST_TAGLIB REQUIRED IMPORTED_TARGET taglib)
target_sources(${name}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/platform/support/audio_files.cpp)
target_link_libraries(${name}_tests PRIVATE PkgConfig::CLI_TEST_SNDFILE PkgConfig::CLI_TEST_TAGLIB)
add_dependencies(${name}_tests vexatune-chart)
# The stream between the chart tool's processes is tested on its own too.
target_sources(${name}_tests PRIVATE ${VEXATUNE_SOURCE_DIR}/apps/vexatune-chart/audio_stream.cpp)
target_include_directories(${name}_tests PRIVATE ${VEXATUNE_SOURCE_DIR}/apps/vexatune-chart)
add_dependencies(${name}_tests vexatune)
