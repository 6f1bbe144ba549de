# Embedded resource directories.
#
#   zyn_add_resource_directory(<target>
#       [ENTRIES <name> <file> ...]
#       [COMPILED_DEFINITIONS <name> <xml> ...]
#       [RECORDS <name> <tag> <textfile> ...])
#
# Makes the static library <target> holding one resource directory
# (Core/ResourceDirectory.h), and the target <target>_pack that writes its
# source: ENTRIES embed files as they are (also files generated in other
# folders), COMPILED_DEFINITIONS compile readable definition documents with
# defc, RECORDS turn readable item texts into compressed data records with
# respack ("dstr" or "alst"). The table lists ENTRIES, then COMPILED_DEFINITIONS, then RECORDS,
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

  _zyn_resource_tool(defc defc)
  _zyn_resource_tool(respack respack)
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${target}.resources)
  file(MAKE_DIRECTORY ${work})
  set(manifest "")
  set(payloads "")
  set(index 0)

  set(args ${ARG_ENTRIES})
  while(args)
    list(POP_FRONT args name file)
    cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    _zyn_add_manifest_line(manifest ${target} "${name}" "${file}")
    list(APPEND payloads ${file})
  endwhile()

  set(args ${ARG_COMPILED_DEFINITIONS})
  while(args)
    list(POP_FRONT args name xml)
    # A document may include files and name a schema beside it or below.
    cmake_path(ABSOLUTE_PATH xml BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} OUTPUT_VARIABLE xml_path)
    cmake_path(GET xml_path PARENT_PATH xml_folder)
    file(GLOB_RECURSE xml_parts CONFIGURE_DEPENDS ${xml_folder}/*.xml)
    _zyn_add_generated_payload("Compiling definition" "${name}" ${xml} ${defc} "${defc_DEPENDS};${xml_parts}")
  endwhile()

  set(args ${ARG_RECORDS})
  while(args)
    list(POP_FRONT args name tag text)
    _zyn_add_generated_payload("Packing record" "${name}" ${text} ${respack} "${respack_DEPENDS}" record ${tag})
  endwhile()

  # Written only when its content changes, so an unchanged list packs nothing.
  file(GENERATE OUTPUT ${work}/manifest.txt CONTENT "${manifest}")
  set(source ${work}/${target}.cpp)
  add_custom_command(OUTPUT ${source}
    COMMAND ${respack} directory ${work}/manifest.txt ${source}
    DEPENDS ${work}/manifest.txt ${payloads} ${respack_DEPENDS}
    COMMENT "Packing resource directory ${target}"
    VERBATIM)
  # The packed source has a target of its own, <target>_pack, which the
  # library waits for: CI builds these alone, without compiling the tables.
  add_custom_target(${target}_pack DEPENDS ${source})
  zyn_depend_on_generated_files(${target}_pack ${payloads})
  set_property(GLOBAL APPEND PROPERTY ZYN_RESOURCE_PACKS ${target}_pack)
  add_library(${target} STATIC ${source})
  target_include_directories(${target} PUBLIC ${ZYN_INCLUDE_DIRS})
  add_dependencies(${target} ${target}_pack)
endfunction()

# Files made at build time in one folder and read by targets of others (the
# compiled graphics and presets). Make knows how to make a generated file only
# in the folder whose targets list the command that makes it; anywhere else it
# is a plain file that is missing ("No rule to make target"). So every such
# file gets a target of its own that makes it, and every target that reads it
# depends on that target. In the making folder this also orders the readers,
# which would otherwise each run the command, and could run it at once.
#
#   zyn_add_generated_file(<file>)
#       after add_custom_command(OUTPUT <file>), in the same folder
#   zyn_depend_on_generated_files(<target> <file>...)
#       orders <target> after the targets that make the files; files made by
#       no such target are left alone
function(zyn_add_generated_file file)
  string(MAKE_C_IDENTIFIER "${file}" id)
  file(RELATIVE_PATH relative ${CMAKE_BINARY_DIR} ${file})
  string(MAKE_C_IDENTIFIER "zyn_generate_${relative}" maker)
  add_custom_target(${maker} DEPENDS ${file})
  set_property(GLOBAL PROPERTY ZYN_GENERATED_BY_${id} ${maker})
endfunction()

function(zyn_depend_on_generated_files target)
  foreach(file ${ARGN})
    string(MAKE_C_IDENTIFIER "${file}" id)
    get_property(maker GLOBAL PROPERTY ZYN_GENERATED_BY_${id})
    if(maker)
      add_dependencies(${target} ${maker})
    endif()
  endforeach()
endfunction()

# The path of a tool and what a step that runs it depends on. In a cross build
# zyn_host_tool gives the tool's folder in the host-tool project (each tool
# builds in the folder named after it; the program lies inside), and the step
# is only ordered after that project: naming the tool's sources reruns the step
# when the tool changes.
function(_zyn_resource_tool var name)
  zyn_host_tool(path ${name})
  set(depends ${path_DEPENDS})
  if(CMAKE_CROSSCOMPILING)
    file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/Tools/${name}/*.cpp ${PROJECT_SOURCE_DIR}/Tools/${name}/*.h
         ${PROJECT_SOURCE_DIR}/Tools/common/*.cpp ${PROJECT_SOURCE_DIR}/Tools/common/*.h)
    list(APPEND depends ${sources})
  endif()
  set(${var} ${path} PARENT_SCOPE)
  set(${var}_DEPENDS ${depends} PARENT_SCOPE)
endfunction()

# One payload made at build time: runs <tool> [<tool args>...] <input> <output>
# and lists the output under name. Reads and updates the caller's work, index,
# manifest and payloads.
function(_zyn_add_generated_payload comment name input tool tool_depends)
  cmake_path(ABSOLUTE_PATH input BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  set(output ${work}/payload${index}.bin)
  add_custom_command(OUTPUT ${output}
    COMMAND ${tool} ${ARGN} ${input} ${output}
    DEPENDS ${input} ${tool_depends}
    COMMENT "${comment} ${name}"
    VERBATIM)
  _zyn_add_manifest_line(manifest ${target} "${name}" "${output}")
  list(APPEND payloads ${output})
  math(EXPR index "${index} + 1")
  set(manifest "${manifest}" PARENT_SCOPE)
  set(payloads ${payloads} PARENT_SCOPE)
  set(index ${index} PARENT_SCOPE)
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
