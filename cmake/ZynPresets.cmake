include_guard(GLOBAL)
# Authored presets: the preset compiler (Tools/presetc) turns readable banks
# and preset lists into compressed records at build time, checking every item
# against the parameter definitions of the readable shared definitions.
# Generated files are never kept in the tree.
#
#   zyn_compile_presets(<entries var> <resource name> <output file> <bank|list> <source>)
#
# Runs "presetc <bank|list> Resources/SharedData.xml <source> <output>" and
# appends "<resource name>;<output path>" to <entries var>, ready for the
# ENTRIES of zyn_add_resource_directory.

function(zyn_compile_presets var name file mode source)
  zyn_host_tool(presetc presetc)
  set(depends ${presetc_DEPENDS})
  if(CMAKE_CROSSCOMPILING)
    file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/Tools/presetc/*.cpp ${PROJECT_SOURCE_DIR}/Tools/presetc/*.h
         ${PROJECT_SOURCE_DIR}/Tools/common/*.cpp ${PROJECT_SOURCE_DIR}/Tools/common/*.h
         ${PROJECT_SOURCE_DIR}/Tools/defc/CXmlReader.cpp ${PROJECT_SOURCE_DIR}/Tools/respack/CCompressedRecord.cpp
         ${PROJECT_SOURCE_DIR}/Tools/respack/CStreamString.cpp)
    list(APPEND depends ${sources})
  endif()
  set(definitions ${PROJECT_SOURCE_DIR}/Resources/SharedData.xml)
  cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  set(output ${CMAKE_CURRENT_BINARY_DIR}/Presets/${file})
  cmake_path(GET output PARENT_PATH folder)
  file(MAKE_DIRECTORY ${folder})
  add_custom_command(OUTPUT ${output}
    COMMAND ${presetc} ${mode} ${definitions} ${source} ${output}
    DEPENDS ${source} ${definitions} ${depends}
    COMMENT "Compiling presets ${file}"
    VERBATIM)
  zyn_add_generated_file(${output})
  set(${var} ${${var}} ${name} ${output} PARENT_SCOPE)
endfunction()
