# Where the build lays out the application bundle, as the system expects to find it.
set(TV_APP_NAME "Tally Vane")
set(TV_APP_BUNDLE "${CMAKE_BINARY_DIR}/${TV_APP_NAME}.app")
set(TV_APP_CONTENTS "${TV_APP_BUNDLE}/Contents")
set(TV_FRAMEWORKS_DIR "${TV_APP_CONTENTS}/Frameworks")
set(TV_MACOS_DIR "${TV_APP_CONTENTS}/MacOS")
set(TV_RESOURCES_DIR "${TV_APP_CONTENTS}/Resources")
# Tools and tests live beside the bundle and reach its libraries through RPATH.
set(TV_BIN_DIR "${CMAKE_BINARY_DIR}/bin")
file(MAKE_DIRECTORY "${TV_FRAMEWORKS_DIR}" "${TV_MACOS_DIR}" "${TV_RESOURCES_DIR}" "${TV_BIN_DIR}")

set(TV_WARNINGS -Wall -Wextra)

# tv_sources(<target> <dir>): every .cpp/.h of a folder belongs to the target.
function(tv_sources target dir)
  file(GLOB _src CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
  target_sources(${target} PRIVATE ${_src})
endfunction()

# tv_shared_library(<name>): a library of the application's Frameworks folder.
function(tv_shared_library name)
  add_library(${name} SHARED)
  set_target_properties(${name} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY "${TV_FRAMEWORKS_DIR}"
    BUILD_RPATH "$ORIGIN"
    INSTALL_RPATH "$ORIGIN"
    CXX_VISIBILITY_PRESET default)
  target_compile_options(${name} PRIVATE ${TV_WARNINGS})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
endfunction()

# tv_tool(<name> sources...): a command-line tool in bin/.
function(tv_tool name)
  add_executable(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${TV_BIN_DIR}"
    BUILD_RPATH "${TV_FRAMEWORKS_DIR}")
  target_compile_options(${name} PRIVATE ${TV_WARNINGS})
endfunction()
