include_guard(GLOBAL)
# Authored graphics: the graphics compiler (Tools/gfxc) turns readable
# sources into palettes, brush sets, image sets and fonts at build time, in
# native and cross builds alike. Generated files are never kept in the tree.
#
#   zyn_compile_graphics(<entries var> <resource name> <output file> <mode> <input>...
#                        [DEPENDS <file>...])
#
# Runs "gfxc <mode> <input>... <output>" and appends "<resource name>;<output
# path>" to <entries var>, ready for the ENTRIES of zyn_add_resource_directory
# in any folder (the output is a generated file of its own target). Inputs that are files are dependencies; DEPENDS
# names further files the step reads (drawings, included themes).
#
#   zyn_add_graphics_preview(<target> <entries var> <label font file>)
#
# A target outside "all" that writes PNG previews of those outputs into
# <build>/gfx-preview/ for people to look at.

find_path(ZYN_DEJAVU_DIR NAMES DejaVuSans.ttf DejaVuSans-Bold.ttf DejaVuSansCondensed.ttf
          DejaVuSansCondensed-Bold.ttf PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
          DOC "Folder of the DejaVu faces the bitmap fonts are rendered from")
if(NOT ZYN_DEJAVU_DIR)
  message(FATAL_ERROR "The DejaVu faces are missing (Debian packages fonts-dejavu-core and fonts-dejavu-extra)")
endif()

# The graphics compiler, and what a step that runs it depends on. In a cross
# build the host-tool project builds it; naming its sources reruns the steps
# when it changes.
function(_zyn_graphics_tool var name)
  zyn_host_tool(path ${name})
  set(depends ${path_DEPENDS})
  if(CMAKE_CROSSCOMPILING)
    file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/Tools/${name}/*.cpp ${PROJECT_SOURCE_DIR}/Tools/${name}/*.h
         ${PROJECT_SOURCE_DIR}/Tools/gfxcommon/*.cpp ${PROJECT_SOURCE_DIR}/Tools/gfxcommon/*.h
         ${PROJECT_SOURCE_DIR}/Tools/common/*.cpp ${PROJECT_SOURCE_DIR}/Tools/common/*.h)
    list(APPEND depends ${sources})
  endif()
  set(${var} ${path} PARENT_SCOPE)
  set(${var}_DEPENDS ${depends} PARENT_SCOPE)
endfunction()

function(zyn_compile_graphics var name file mode)
  cmake_parse_arguments(PARSE_ARGV 4 ARG "" "" "DEPENDS")
  _zyn_graphics_tool(gfxc gfxc)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/Gfx/${file})
  cmake_path(GET output PARENT_PATH folder)
  file(MAKE_DIRECTORY ${folder})
  set(inputs "")
  foreach(argument ${ARG_UNPARSED_ARGUMENTS})
    if(EXISTS ${argument} AND NOT IS_DIRECTORY ${argument})
      list(APPEND inputs ${argument})
    endif()
  endforeach()
  add_custom_command(OUTPUT ${output}
    COMMAND ${gfxc} ${mode} ${ARG_UNPARSED_ARGUMENTS} ${output}
    DEPENDS ${inputs} ${ARG_DEPENDS} ${gfxc_DEPENDS}
    COMMENT "Compiling graphics ${file}"
    VERBATIM)
  zyn_add_generated_file(${output})
  set(${var} ${${var}} ${name} ${output} PARENT_SCOPE)
endfunction()

function(zyn_add_graphics_preview target entries font)
  _zyn_graphics_tool(preview gfxpreview)
  set(folder ${CMAKE_BINARY_DIR}/gfx-preview)
  set(commands "")
  set(outputs "")
  set(args ${entries})
  while(args)
    list(POP_FRONT args name file)
    cmake_path(GET file STEM LAST_ONLY stem)
    cmake_path(GET file EXTENSION LAST_ONLY extension)
    if(extension STREQUAL ".pal")
      list(APPEND commands COMMAND ${preview} palette ${file} ${folder}/palette-${stem}.png ${font})
    elseif(extension STREQUAL ".is")
      list(APPEND commands COMMAND ${preview} imageset ${file} ${folder}/imageset-${stem} ${font})
    elseif(extension STREQUAL ".fnt")
      list(APPEND commands COMMAND ${preview} font ${file} ${folder}/font-${stem} ${font})
    else()
      continue()
    endif()
    list(APPEND outputs ${file})
  endwhile()
  add_custom_target(${target}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    ${commands}
    DEPENDS ${outputs} ${preview_DEPENDS}
    COMMENT "Writing graphics previews to ${folder}"
    VERBATIM)
  zyn_depend_on_generated_files(${target} ${outputs})
endfunction()
