# GoogleTest: the system package on Linux; for the Windows build the sources
# that Debian's googletest package ships, compiled with the cross compiler.
if(WIN32)
  set(ZYN_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for the cross build")
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${ZYN_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  # Its warnings are not ours to fix.
  foreach(target gtest gtest_main gmock gmock_main)
    target_compile_options(${target} PRIVATE -Wno-error)
  endforeach()
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# Which test programs a build makes and runs. "all" is the whole suite; the
# sanitizer and the Windows builds run it. "optimised" keeps only the programs
# whose proof needs optimised code (real-time and allocation behaviour, what a
# host sees of the built module, renders, the kernels at their largest
# orders): a build that also runs the full suite elsewhere need not build the
# rest. A program joins that set with OPTIMISED.
set(ZYN_TEST_SET all CACHE STRING "Test programs to build: all, or optimised (those that need optimised code)")
set_property(CACHE ZYN_TEST_SET PROPERTY STRINGS all optimised)
if(NOT ZYN_TEST_SET MATCHES "^(all|optimised)$")
  message(FATAL_ERROR "ZYN_TEST_SET is all or optimised, not '${ZYN_TEST_SET}'")
endif()

# How CTest lists a test program: test by test, so that one can be picked and
# a slow one runs beside the others; or as one entry, where every start of a
# program is dear: under wine, and in the sanitizer build, where each start
# maps the shadow memory and ends in a leak search over the whole heap, which
# cost many times what the tests themselves do.
if(WIN32)
  set(zyn_per_program_default ON)
else()
  set(zyn_per_program_default OFF)
endif()
option(ZYN_CTEST_PER_PROGRAM "List each test program to CTest as one entry rather than test by test"
       ${zyn_per_program_default})

# zyn_test_in_set(<target>): a program that this build's tests run, other
# than a test program itself (which zyn_add_test_suite places), is built in
# the optimised set too (Tests/CMakeLists.txt leaves the rest unbuilt there).
function(zyn_test_in_set target)
  set_property(TARGET ${target} PROPERTY EXCLUDE_FROM_ALL OFF)
endfunction()

# zyn_add_test_suite(<name> <folder> [OPTIMISED] [DESKTOP] [SHARDS <n>] LIBS <targets>... [SOURCES <files>...]):
# one test program per test folder, listed to CTest as ZYN_CTEST_PER_PROGRAM
# says. Every test carries its program's name as a label (and "optimised" for
# that set), so that CTest sums the time per program and a run can say which
# programs it ran. Outside its build's set the program is still defined (so
# that the lines after this call stay valid) but neither built nor run.
# Listed as a whole, a program of SHARDS n runs as n entries, each a share of
# its tests (GoogleTest's shards): the longest programs would otherwise hold
# one slot long after the others have finished. A DESKTOP program shows and
# activates windows: on Windows, where the test programs share one desktop,
# CTest runs no two of them side by side, since the window one activates
# takes the foreground from the other, whose open popups then close (the
# headless desktop is its process's own).
function(zyn_add_test_suite name folder)
  cmake_parse_arguments(ARG "OPTIMISED;DESKTOP" "SHARDS" "LIBS;SOURCES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${folder}/*.cpp")
  list(APPEND sources ${ARG_SOURCES})
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  zyn_unity_build(${name})
  target_compile_definitions(${name} PRIVATE ZYN_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/Tests/Data")
  if(ZYN_TEST_SET STREQUAL "optimised" AND NOT ARG_OPTIMISED)
    return()
  endif()
  zyn_test_in_set(${name})
  # A program that stores settings without a folder of its own stores them
  # in the build tree, not in the user's.
  set(environment "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-temp/config")
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/test-temp/config)
  set(labels ${name})
  if(ARG_OPTIMISED)
    list(APPEND labels optimised)
  endif()
  set(desktop_lock "")
  if(ARG_DESKTOP AND WIN32)
    set(desktop_lock RESOURCE_LOCK desktop)
  endif()
  if(ZYN_CTEST_PER_PROGRAM)
    # A whole program under the sanitizers or wine, on a busy machine, may
    # outrun CTest's usual limit for one test; a hang is still caught.
    if(NOT ARG_SHARDS OR ARG_SHARDS LESS 2)
      add_test(NAME ${name} COMMAND ${name})
      set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT 3600 ENVIRONMENT "${environment}"
                           ${desktop_lock})
    else()
      math(EXPR last "${ARG_SHARDS} - 1")
      foreach(shard RANGE ${last})
        add_test(NAME ${name}_${shard} COMMAND ${name})
        set_tests_properties(${name}_${shard} PROPERTIES LABELS "${labels}" TIMEOUT 3600 COST 900
                             ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}"
                             ${desktop_lock})
      endforeach()
    endif()
    # The longest programs start first, so that the others fill the other
    # slots beside them rather than one running alone at the end; CTest
    # learns the times only from a run before, which a fresh clone lacks.
    if(name STREQUAL "zyn_kernels_tests")
      set_tests_properties(${name} PROPERTIES COST 1000)
    endif()
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${name}
                         ENVIRONMENT "${environment}" ${desktop_lock})
    if(ARG_OPTIMISED)
      # A second label cannot pass through gtest_discover_tests: its
      # properties lose a list's separators, and "optimised" would be read as
      # a property name. The discovered tests get both once CTest has read
      # them (the discovery lists their names in <program>_TESTS).
      set(label_script ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
      file(WRITE ${label_script} "if(${name}_TESTS)\n"
                                 "  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${labels}\")\n"
                                 "endif()\n")
      set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${label_script})
    endif()
  endif()
endfunction()
