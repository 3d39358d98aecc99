# The resource test decodes every sound with libmpg123 to check it holds real audio.
pkg_check_modules(RESOURCE_TEST_MPG123 REQUIRED IMPORTED_TARGET libmpg123)
target_link_libraries(${name}_tests PRIVATE PkgConfig::RESOURCE_TEST_MPG123)
# ... and opens the shipped fonts with FreeType to check they draw every translated text.
pkg_check_modules(RESOURCE_TEST_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
target_link_libraries(${name}_tests PRIVATE PkgConfig::RESOURCE_TEST_FREETYPE)
