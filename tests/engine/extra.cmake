# The SDL backend's input test pushes SDL events, so it needs SDL's headers.
target_link_libraries(${name}_tests PRIVATE PkgConfig::SDL2)
