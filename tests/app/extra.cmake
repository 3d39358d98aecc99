# The tests run the real game program on songs they write themselves.
pkg_check_modules(APP_TEST_SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(APP_TEST_TAGLIB REQUIRED IMPORTED_TARGET taglib)
target_sources(${name}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/platform/support/audio_files.cpp)
target_link_libraries(${name}_tests PRIVATE PkgConfig::APP_TEST_SNDFILE PkgConfig::APP_TEST_TAGLIB)
add_dependencies(${name}_tests vexatune)
