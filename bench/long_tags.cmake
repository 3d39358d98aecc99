# The long-tag benchmark tags its songs with the same helpers as the scan benchmark.
include(${CMAKE_CURRENT_SOURCE_DIR}/library_scan.cmake)
