# Tags its songs and reads them back with TagLib, as the scan benchmark does.
include(${CMAKE_CURRENT_SOURCE_DIR}/library_scan.cmake)
