# cmake -DFILE=<elf> -DDEBUG_DIR=<dir> -DOBJCOPY=<objcopy> -DREADELF=<readelf> -DKEY=<name> -P SplitDebug.cmake
#
# Moves the debug information of FILE into DEBUG_DIR/.build-id/NN/REST.debug,
# where gdb looks for it by the file's build id (the layout distributions
# ship), and leaves FILE with what the loader maps only, plus a
# .gnu_debuglink naming the debug file. A file without debug information
# (a Release build, or one split already) is left alone. The debug file this
# KEY split before is removed, so a rebuild leaves one per file.
execute_process(COMMAND "${READELF}" --wide --notes --section-headers "${FILE}"
  OUTPUT_VARIABLE info RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "SplitDebug: cannot read ${FILE}")
endif()
if(NOT info MATCHES "\\.debug_info")
  return()
endif()
if(NOT info MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
  message(FATAL_ERROR "SplitDebug: ${FILE} has no build id (link with --build-id)")
endif()
set(debug "${DEBUG_DIR}/.build-id/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.debug")
get_filename_component(folder "${debug}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}" "${DEBUG_DIR}/by-target")
set(record "${DEBUG_DIR}/by-target/${KEY}")
if(EXISTS "${record}")
  file(READ "${record}" previous)
  if(NOT previous STREQUAL debug AND EXISTS "${previous}")
    file(REMOVE "${previous}")
  endif()
endif()
execute_process(COMMAND "${OBJCOPY}" --only-keep-debug "${FILE}" "${debug}" COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${OBJCOPY}" --strip-unneeded --remove-section=.comment "--add-gnu-debuglink=${debug}" "${FILE}"
  COMMAND_ERROR_IS_FATAL ANY)
file(WRITE "${record}" "${debug}")
