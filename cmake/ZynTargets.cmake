# One static library per source folder. Sources are picked up from the folder
# itself (not its subfolders), so adding a class never touches the build files.
#
#   zyn_add_library(<target> <folder> [DEPS <targets>...] [PUBLIC_DEPS <targets>...])
function(zyn_add_library target folder)
  cmake_parse_arguments(ARG "" "" "DEPS;PUBLIC_DEPS;EXTRA_SOURCES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${folder}/*.cpp" "${folder}/*.c")
  list(APPEND sources ${ARG_EXTRA_SOURCES})
  if(NOT sources)
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${ZYN_INCLUDE_DIRS})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS} ${ARG_PUBLIC_DEPS})
    return()
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${ZYN_INCLUDE_DIRS})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} PUBLIC ${ARG_PUBLIC_DEPS})
endfunction()

set(ZYN_INCLUDE_DIRS ${PROJECT_SOURCE_DIR}/Sources ${PROJECT_SOURCE_DIR} CACHE INTERNAL "")
