# Embedded resource directories.
#
#   zyn_add_resource_directory(<target>
#       [ENTRIES <name> <file> ...]
#       [COMPILED_DEFINITIONS <name> <xml> ...]
#       [RECORDS <name> <tag> <textfile> ...])
#
# Makes the static library <target> holding one resource directory
# (Core/ResourceDirectory.h): ENTRIES embed files as they are,
# COMPILED_DEFINITIONS compile readable definition documents with defc, RECORDS
# turn readable item texts into compressed data records with respack ("dstr" or
# "alst"). The table lists ENTRIES, then COMPILED_DEFINITIONS, then RECORDS,
# each in the order given. Relative files are read from the calling folder.
# Link exactly one such library into a module or test program.
function(zyn_add_resource_directory target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "ENTRIES;COMPILED_DEFINITIONS;RECORDS")
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "zyn_add_resource_directory(${target}): unexpected ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  _zyn_check_groups(${target} ENTRIES 2 ${ARG_ENTRIES})
  _zyn_check_groups(${target} COMPILED_DEFINITIONS 2 ${ARG_COMPILED_DEFINITIONS})
  _zyn_check_groups(${target} RECORDS 3 ${ARG_RECORDS})

  zyn_host_tool(defc defc)
  zyn_host_tool(respack respack)
  # A cross build only orders itself after the host-tool project; naming the
  # tools' sources reruns the steps when a tool changes.
  set(defc_sources "")
  set(respack_sources "")
  if(CMAKE_CROSSCOMPILING)
    file(GLOB defc_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/Tools/defc/*.cpp ${PROJECT_SOURCE_DIR}/Tools/defc/*.h
         ${PROJECT_SOURCE_DIR}/Tools/common/*.cpp ${PROJECT_SOURCE_DIR}/Tools/common/*.h)
    file(GLOB respack_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/Tools/respack/*.cpp
         ${PROJECT_SOURCE_DIR}/Tools/respack/*.h ${PROJECT_SOURCE_DIR}/Tools/common/*.cpp
         ${PROJECT_SOURCE_DIR}/Tools/common/*.h)
  endif()

  set(work ${CMAKE_CURRENT_BINARY_DIR}/${target}.resources)
  file(MAKE_DIRECTORY ${work})
  set(manifest "")
  set(payloads "")

  set(args ${ARG_ENTRIES})
  while(args)
    list(POP_FRONT args name file)
    cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    _zyn_add_manifest_line(manifest ${target} "${name}" "${file}")
    list(APPEND payloads ${file})
  endwhile()

  set(index 0)
  set(args ${ARG_COMPILED_DEFINITIONS})
  while(args)
    list(POP_FRONT args name xml)
    cmake_path(ABSOLUTE_PATH xml BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    set(out ${work}/definition${index}.bin)
    add_custom_command(OUTPUT ${out}
      COMMAND ${defc} ${xml} ${out}
      DEPENDS ${xml} ${defc_DEPENDS} ${defc_sources}
      COMMENT "Compiling definition ${name}"
      VERBATIM)
    _zyn_add_manifest_line(manifest ${target} "${name}" "${out}")
    list(APPEND payloads ${out})
    math(EXPR index "${index} + 1")
  endwhile()

  set(index 0)
  set(args ${ARG_RECORDS})
  while(args)
    list(POP_FRONT args name tag text)
    cmake_path(ABSOLUTE_PATH text BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    set(out ${work}/record${index}.bin)
    add_custom_command(OUTPUT ${out}
      COMMAND ${respack} record ${tag} ${text} ${out}
      DEPENDS ${text} ${respack_DEPENDS} ${respack_sources}
      COMMENT "Packing record ${name}"
      VERBATIM)
    _zyn_add_manifest_line(manifest ${target} "${name}" "${out}")
    list(APPEND payloads ${out})
    math(EXPR index "${index} + 1")
  endwhile()

  # Written only when its content changes, so an unchanged list packs nothing.
  file(GENERATE OUTPUT ${work}/manifest.txt CONTENT "${manifest}")
  set(source ${work}/${target}.cpp)
  add_custom_command(OUTPUT ${source}
    COMMAND ${respack} directory ${work}/manifest.txt ${source}
    DEPENDS ${work}/manifest.txt ${payloads} ${respack_DEPENDS} ${respack_sources}
    COMMENT "Packing resource directory ${target}"
    VERBATIM)
  add_library(${target} STATIC ${source})
  target_include_directories(${target} PUBLIC ${ZYN_INCLUDE_DIRS})
endfunction()

function(_zyn_check_groups target keyword size)
  list(LENGTH ARGN count)
  math(EXPR rest "${count} % ${size}")
  if(NOT rest EQUAL 0)
    message(FATAL_ERROR "zyn_add_resource_directory(${target}): ${keyword} takes groups of ${size} values")
  endif()
endfunction()

# The manifest holds one "<name>\t<file>" a line; names never hold line breaks
# or tabs, and "$<" would be read as a generator expression.
function(_zyn_add_manifest_line var target name file)
  if(name MATCHES "[\t\r\n]" OR name MATCHES "\\$<" OR name STREQUAL "")
    message(FATAL_ERROR "zyn_add_resource_directory(${target}): unusable resource name '${name}'")
  endif()
  set(${var} "${${var}}${name}\t${file}\n" PARENT_SCOPE)
endfunction()
