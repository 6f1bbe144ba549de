# Build-time tools (resource packer, definition compiler, ...) always run on the
# build machine. In a cross build they are built as a native sub-project.
if(CMAKE_CROSSCOMPILING)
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
