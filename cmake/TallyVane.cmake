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
  tv_autogen_follows(${target} "${dir}" ${_src})
endfunction()

# tv_autogen_follows(<target> <name> files...): moc runs again when a globbed list
# of files changes. An incremental build re-globs and re-configures, but the moc
# step only depends on the headers it already knew, so a new Q_OBJECT header
# would never be scanned and links would fail on its signals.
function(tv_autogen_follows target name)
  string(MD5 _key "${name}")
  set(_list "${CMAKE_CURRENT_BINARY_DIR}/${target}_${_key}.sources")
  string(JOIN "\n" _content ${ARGN})
  set(_old "")
  if(EXISTS "${_list}")
    file(READ "${_list}" _old)
  endif()
  if(NOT _old STREQUAL _content)
    file(WRITE "${_list}" "${_content}")
    file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
  endif()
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

# The plug-in locator's framework folder, whose PlugIns folder carries the module bundles.
set(TV_PLUGINS_FRAMEWORK_DIR "${TV_FRAMEWORKS_DIR}/VKMPlugIns.framework")
set(TV_MODULE_PLUGINS_DIR "${TV_PLUGINS_FRAMEWORK_DIR}/PlugIns")
set(TV_MODULE_INFO_TEMPLATE "${CMAKE_CURRENT_LIST_DIR}/ModuleInfo.plist.in")
# Bundles for tests and tools only (the demo module), outside the application.
set(TV_TEST_BUNDLES_DIR "${CMAKE_BINARY_DIR}/testbundles")

# Where the module bundles' debug information lives: beside the build, never
# in the bundles, which the host copies into every user's data folder (the
# copy carries only what a program loads). gdb finds it by build id, and
# the code of bundles, which runs from copies in memory, through
# tools/gdb/bundles.py:
#   gdb -ix build/debug/gdbinit --args ...
set(TV_DEBUG_DIR "${CMAKE_BINARY_DIR}/debug")
file(MAKE_DIRECTORY "${TV_DEBUG_DIR}")
file(WRITE "${TV_DEBUG_DIR}/gdbinit"
  "set debug-file-directory ${TV_DEBUG_DIR}:/usr/lib/debug\nsource ${CMAKE_SOURCE_DIR}/tools/gdb/bundles.py\n")
install(DIRECTORY "${TV_DEBUG_DIR}/.build-id" DESTINATION lib/debug OPTIONAL)

# tv_split_debug(<target>): after each link, the target's debug information
# (a Debug or RelWithDebInfo build's) goes to TV_DEBUG_DIR/.build-id/NN/REST.debug
# and the file keeps what the loader maps, with a .gnu_debuglink to it.
function(tv_split_debug target)
  if(NOT CMAKE_OBJCOPY OR NOT CMAKE_READELF)
    return()
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} "-DFILE=$<TARGET_FILE:${target}>" "-DDEBUG_DIR=${TV_DEBUG_DIR}"
      "-DOBJCOPY=${CMAKE_OBJCOPY}" "-DREADELF=${CMAKE_READELF}" "-DKEY=${target}"
      -P "${CMAKE_SOURCE_DIR}/cmake/SplitDebug.cmake"
    VERBATIM)
endfunction()

# tv_module_objects(<target> [LIBS <libs...>]): a module's classes (every .cpp/.h
# of the calling folder), built once as an OBJECT library linked to VKMCommon
# and LIBS, for its bundle (SOURCES $<TARGET_OBJECTS:target>) and for the tests,
# tools and benchmarks that link them. The folder's list of sources is
# followed by moc (tv_autogen_follows), keyed by the folder's name.
function(tv_module_objects target)
  cmake_parse_arguments(O "" "" "LIBS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  get_filename_component(_folder "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
  add_library(${target} OBJECT ${_sources})
  tv_autogen_follows(${target} ${_folder} ${_sources})
  target_link_libraries(${target} PUBLIC VKMCommon ${O_LIBS})
  target_compile_options(${target} PRIVATE ${TV_WARNINGS})
endfunction()

# tv_module_bundle(<NAME> IDENTIFIER <id> PRINCIPAL_CLASS <class> SOURCES <files...>
#                  [VERSION <v>] [RESOURCES <dir>] [INFO <Key>=<type>:<value>...]
#                  [LIBS <libs...>] [DESTINATION <dir>] [BUNDLE_NAME <bundle>])
# Builds the module bundle NAME.vkmbundle3 in the plug-in locator's PlugIns folder
# (or DESTINATION): Contents/Info.plist from the template, Contents/MacOS/NAME (the
# module's code, linked to VKMCommon) and Contents/Resources/ (a copy of RESOURCES,
# with its .lproj folders). INFO adds Info keys; type is string, integer, real or
# bool (value true or false), e.g. INFO VKMBundleDisplayName=string:Name VKMMacbookOnly=integer:1.
# BUNDLE_NAME names the bundle and its executable when they differ from the
# target (a test stand-in built under a real module's name).
function(tv_module_bundle name)
  cmake_parse_arguments(M "" "IDENTIFIER;PRINCIPAL_CLASS;VERSION;RESOURCES;DESTINATION;BUNDLE_NAME" "SOURCES;INFO;LIBS" ${ARGN})
  set(bundle_name "${name}")
  if(M_BUNDLE_NAME)
    set(bundle_name "${M_BUNDLE_NAME}")
  endif()
  if(NOT M_IDENTIFIER OR NOT M_PRINCIPAL_CLASS)
    message(FATAL_ERROR "tv_module_bundle(${name}): IDENTIFIER and PRINCIPAL_CLASS are required")
  endif()
  if(NOT M_DESTINATION)
    set(M_DESTINATION "${TV_MODULE_PLUGINS_DIR}")
  endif()
  if(NOT M_VERSION)
    set(M_VERSION "${PROJECT_VERSION}")
  endif()
  set(contents "${M_DESTINATION}/${bundle_name}.vkmbundle3/Contents")

  add_library(${name} MODULE ${M_SOURCES})
  set_property(TARGET ${name} PROPERTY TV_BUNDLE_CONTENTS "${contents}")
  tv_autogen_follows(${name} ${name} ${M_SOURCES})
  target_link_libraries(${name} PRIVATE VKMCommon ${M_LIBS})
  target_compile_options(${name} PRIVATE ${TV_WARNINGS})
  # From Contents/MacOS five levels up is the application's Frameworks folder.
  set_target_properties(${name} PROPERTIES
    PREFIX "" SUFFIX "" OUTPUT_NAME "${bundle_name}"
    LIBRARY_OUTPUT_DIRECTORY "${contents}/MacOS"
    BUILD_RPATH "$ORIGIN/../../../../..;${TV_FRAMEWORKS_DIR}"
    INSTALL_RPATH "$ORIGIN/../../../../..")
  # The host copies every built-in bundle into each user's data folder.
  tv_split_debug(${name})

  set(extra "")
  foreach(entry ${M_INFO})
    if(NOT entry MATCHES "^([^=]+)=(string|integer|real|bool):(.*)$")
      message(FATAL_ERROR "tv_module_bundle(${name}): bad INFO entry '${entry}'")
    endif()
    set(key "${CMAKE_MATCH_1}")
    set(type "${CMAKE_MATCH_2}")
    set(value "${CMAKE_MATCH_3}")
    string(APPEND extra "\t<key>${key}</key>\n")
    if(type STREQUAL "bool")
      if(value)
        string(APPEND extra "\t<true/>\n")
      else()
        string(APPEND extra "\t<false/>\n")
      endif()
    else()
      string(REPLACE "&" "&amp;" value "${value}")
      string(REPLACE "<" "&lt;" value "${value}")
      string(APPEND extra "\t<${type}>${value}</${type}>\n")
    endif()
  endforeach()
  set(TV_BUNDLE_EXECUTABLE "${bundle_name}")
  set(TV_BUNDLE_IDENTIFIER "${M_IDENTIFIER}")
  set(TV_BUNDLE_VERSION "${M_VERSION}")
  set(TV_PRINCIPAL_CLASS "${M_PRINCIPAL_CLASS}")
  set(TV_EXTRA_INFO "${extra}")
  configure_file("${TV_MODULE_INFO_TEMPLATE}" "${contents}/Info.plist" @ONLY)

  if(M_RESOURCES)
    tv_bundle_resources(${name} "${contents}" "${M_RESOURCES}")
  endif()
endfunction()

# tv_bundle_resources(<target> <contents> <dir>): copies the folder's files (with
# their .lproj folders) into <contents>/Resources whenever the target builds.
function(tv_bundle_resources target contents dir)
  get_filename_component(res "${dir}" ABSOLUTE)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE "${res}" "${res}/*")
  set(outputs "")
  foreach(f ${files})
    set(out "${contents}/Resources/${f}")
    add_custom_command(OUTPUT "${out}"
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "${res}/${f}" "${out}"
      DEPENDS "${res}/${f}" VERBATIM)
    list(APPEND outputs "${out}")
  endforeach()
  add_custom_target(${target}_resources ALL DEPENDS ${outputs})
  add_dependencies(${target} ${target}_resources)
endfunction()

# tv_bundle_executable(<bundle> <name> SOURCES ... [LIBS ...]): a helper program
# of a module bundle, built into the bundle's Contents/MacOS beside its library
# and built whenever the bundle is.
function(tv_bundle_executable bundle name)
  cmake_parse_arguments(E "" "" "SOURCES;LIBS" ${ARGN})
  get_target_property(contents ${bundle} TV_BUNDLE_CONTENTS)
  add_executable(${name} ${E_SOURCES})
  target_link_libraries(${name} PRIVATE ${E_LIBS})
  target_compile_options(${name} PRIVATE ${TV_WARNINGS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${contents}/MacOS")
  tv_split_debug(${name})
  add_dependencies(${bundle} ${name})
endfunction()

# The application's extensions (widgets), each an executable in its own bundle.
set(TV_APP_PLUGINS_DIR "${TV_APP_CONTENTS}/PlugIns")
set(TV_EXTENSION_INFO_TEMPLATE "${CMAKE_CURRENT_LIST_DIR}/ExtensionInfo.plist.in")
set(TV_EXTENSION_DESKTOP_TEMPLATE "${CMAKE_CURRENT_LIST_DIR}/WidgetExtension.desktop.in")

# tv_widget_extension(<NAME> SOURCES <files...> [MODULE <bundle name>] [IDENTIFIER <id>]
#                     [DISPLAY_NAME <name>] [RESOURCES <dir>] [LIBS <libs...>] [DESTINATION <dir>])
# Builds the widget extension NAME.appex in the application's PlugIns folder (or
# DESTINATION): Contents/Info.plist (CFBundleIdentifier, by default
# "com.brantholm.tallyvane." plus NAME; VKMBundlePlugin = MODULE; NSExtension with
# the widget extension point), Contents/MacOS/NAME (an executable whose RPATH
# reaches the application's Frameworks folder) and Contents/Resources/ (a copy of
# RESOURCES). An extension of the application also gets a link in bin/ of the
# build tree and of an install, like the application's own.
function(tv_widget_extension name)
  cmake_parse_arguments(E "" "IDENTIFIER;MODULE;DISPLAY_NAME;RESOURCES;DESTINATION" "SOURCES;LIBS" ${ARGN})
  if(NOT E_IDENTIFIER)
    set(E_IDENTIFIER "com.brantholm.tallyvane.${name}")
  endif()
  if(NOT E_DISPLAY_NAME)
    set(E_DISPLAY_NAME "${name}")
  endif()
  set(in_app OFF)
  if(NOT E_DESTINATION)
    set(E_DESTINATION "${TV_APP_PLUGINS_DIR}")
    set(in_app ON)
  endif()
  set(contents "${E_DESTINATION}/${name}.appex/Contents")

  add_executable(${name} ${E_SOURCES})
  set_property(TARGET ${name} PROPERTY TV_BUNDLE_CONTENTS "${contents}")
  tv_autogen_follows(${name} ${name} ${E_SOURCES})
  target_link_libraries(${name} PRIVATE TVPlatform ${E_LIBS})
  target_compile_options(${name} PRIVATE ${TV_WARNINGS})
  # From NAME.appex/Contents/MacOS four levels up is the application's Contents.
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${contents}/MacOS"
    BUILD_RPATH "$ORIGIN/../../../../Frameworks;${TV_FRAMEWORKS_DIR}"
    INSTALL_RPATH "$ORIGIN/../../../../Frameworks")

  set(TV_EXTENSION_NAME "${name}")
  set(TV_EXTENSION_IDENTIFIER "${E_IDENTIFIER}")
  set(TV_EXTENSION_DISPLAY_NAME "${E_DISPLAY_NAME}")
  set(TV_EXTENSION_VERSION "${PROJECT_VERSION}")
  set(TV_EXTENSION_POINT "com.apple.widgetkit-extension")
  set(TV_EXTENSION_MODULE_INFO "")
  if(E_MODULE)
    set(TV_EXTENSION_MODULE_INFO "\t<key>VKMBundlePlugin</key>\n\t<string>${E_MODULE}</string>\n")
  endif()
  configure_file("${TV_EXTENSION_INFO_TEMPLATE}" "${contents}/Info.plist" @ONLY)
  if(E_RESOURCES)
    tv_bundle_resources(${name} "${contents}" "${E_RESOURCES}")
  endif()

  if(in_app)
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E create_symlink "${contents}/MacOS/${name}" "${TV_BIN_DIR}/${name}" VERBATIM)
    install(CODE "
      file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
      file(CREATE_LINK \"../lib/tallyvane/${TV_APP_NAME}.app/Contents/PlugIns/${name}.appex/Contents/MacOS/${name}\"
           \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/${name}\" SYMBOLIC)")
    # A hidden desktop entry per extension, matched by the window's class:
    # task lists that name a window by its entry (Plasma's) show the
    # widget's name and the application's icon. One for the build tree
    # (scripts/setup registers it) and one for installs.
    execute_process(COMMAND bash "${CMAKE_SOURCE_DIR}/scripts/desktop-exec" "${contents}/MacOS/${name}"
      OUTPUT_VARIABLE TV_EXTENSION_EXEC OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    configure_file("${TV_EXTENSION_DESKTOP_TEMPLATE}"
      "${CMAKE_BINARY_DIR}/share/applications/${E_IDENTIFIER}.desktop" @ONLY)
    set(TV_EXTENSION_EXEC "${name}")
    configure_file("${TV_EXTENSION_DESKTOP_TEMPLATE}"
      "${CMAKE_CURRENT_BINARY_DIR}/install/${E_IDENTIFIER}.desktop" @ONLY)
    install(FILES "${CMAKE_CURRENT_BINARY_DIR}/install/${E_IDENTIFIER}.desktop" DESTINATION share/applications)
  endif()
endfunction()
