# Build-time tools (resource packer, definition compiler, ...) always run on the
# build machine. In a cross build they are built as a native sub-project. Any
# build may instead run those of a native build of this tree that already
# made them.
set(ZYN_HOST_TOOLS_FROM "" CACHE PATH
    "A native build folder of this tree whose build-time tools to run instead of building them again")
if(ZYN_HOST_TOOLS_FROM)
  # The same programs from the same sources: a second build of them would
  # only cost time. A step that runs one depends on the program itself, so it
  # runs again when that build makes the tool anew.
  cmake_path(ABSOLUTE_PATH ZYN_HOST_TOOLS_FROM NORMALIZE OUTPUT_VARIABLE zyn_host_tools_from)
  foreach(name defc gfxc gfxpreview presetc respack)
    if(NOT EXISTS ${zyn_host_tools_from}/Tools/${name}/${name})
      message(FATAL_ERROR "ZYN_HOST_TOOLS_FROM: ${zyn_host_tools_from} holds no built ${name} "
                          "(build that folder first, or leave the option empty to build the tools here)")
    endif()
  endforeach()
  add_custom_target(zyn_host_tools)
  if(NOT CMAKE_CROSSCOMPILING)
    # Still defined here: the tools' own tests build and run this build's.
    add_subdirectory(Tools)
  endif()
  function(zyn_host_tool var name)
    set(${var} ${zyn_host_tools_from}/Tools/${name}/${name} PARENT_SCOPE)
    set(${var}_DEPENDS zyn_host_tools ${zyn_host_tools_from}/Tools/${name}/${name} PARENT_SCOPE)
  endfunction()
elseif(CMAKE_CROSSCOMPILING)
  include(ExternalProject)
  set(ZYN_HOST_TOOLS_DIR ${CMAKE_BINARY_DIR}/host-tools)
  ExternalProject_Add(zyn_host_tools
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/Tools
    BINARY_DIR ${ZYN_HOST_TOOLS_DIR}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON)
  # zyn_host_tool(<var> <name>): path of a host tool and the target to depend on.
  function(zyn_host_tool var name)
    set(${var} ${ZYN_HOST_TOOLS_DIR}/${name}/${name} PARENT_SCOPE)
    set(${var}_DEPENDS zyn_host_tools PARENT_SCOPE)
  endfunction()
else()
  add_subdirectory(Tools)
  function(zyn_host_tool var name)
    set(${var} $<TARGET_FILE:${name}> PARENT_SCOPE)
    set(${var}_DEPENDS ${name} PARENT_SCOPE)
  endfunction()
endif()
