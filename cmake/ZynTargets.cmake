# One static library per source folder. Sources are picked up from the folder
# itself (not its subfolders), so adding a class never touches the build files.
#
#   zyn_add_library(<target> <folder> [DEPS <targets>...] [PUBLIC_DEPS <targets>...]
#                   [EXTRA_SOURCES <files>...] [NO_UNITY])
#
# NO_UNITY keeps a library file by file: one whose sources take their own
# compile flags (the kernels' instruction sets) must never share a batch.
function(zyn_add_library target folder)
  cmake_parse_arguments(ARG "NO_UNITY" "" "DEPS;PUBLIC_DEPS;EXTRA_SOURCES" ${ARGN})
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
  if(NOT ARG_NO_UNITY)
    zyn_unity_build(${target})
  endif()
endfunction()

# Unity build: the target's sources compile in batches, each batch one
# translation unit that includes its .cpp files by their full paths, so the
# shared headers are read once per batch instead of once per file. __FILE__,
# and with it every error location line, still names the file itself. Names
# with internal linkage (anonymous namespaces, statics, macros) must therefore
# differ between the files of one target; a file that cannot take part sets
# SKIP_UNITY_BUILD_INCLUSION. -DZYN_UNITY_BUILD=OFF compiles file by file.
#
# Inside a batch every .cpp counts as an included header, so the compiler's
# warning about a class whose member type sits in an anonymous namespace
# fires for .cpp files, where it is no hazard; for real headers the source
# check refuses anonymous namespaces instead.
function(zyn_unity_build target)
  if(ZYN_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ZYN_UNITY_BATCH_SIZE})
    # Only GCC has this warning; clang refuses the option under -Werror.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

set(ZYN_INCLUDE_DIRS ${PROJECT_SOURCE_DIR}/Sources ${PROJECT_SOURCE_DIR} CACHE INTERNAL "")
