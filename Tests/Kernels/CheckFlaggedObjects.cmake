# Fails when an object compiled with instruction-set flags defines a weak or
# shared (COMDAT) symbol. Such a symbol is an inline function or template
# instance that other objects may define too; the linker keeps one copy for
# all callers, so baseline code could end up in the flagged copy and fault on
# an older processor. Flagged files keep their helpers in unnamed namespaces.
#
#   cmake -DNM=<nm> -DOBJECTS=<object>|<object>... -P CheckFlaggedObjects.cmake
string(REPLACE "|" ";" objects "${OBJECTS}")
set(checked 0)
set(offenders "")
foreach(object IN LISTS objects)
  if(NOT object MATCHES "_(ssse3|movbe|sse41|avx)\\.cpp\\.o(bj)?$")
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  execute_process(COMMAND ${NM} --defined-only ${object} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${NM} failed on ${object}")
  endif()
  string(REPLACE "\n" ";" lines "${symbols}")
  foreach(line IN LISTS lines)
    # The reference to the exception personality routine is data, not code.
    if(line MATCHES "^[0-9a-fA-F]* [WVui] (.*)$" AND NOT CMAKE_MATCH_1 STREQUAL "DW.ref.__gxx_personality_v0")
      list(APPEND offenders "${object}: ${CMAKE_MATCH_1}")
    endif()
  endforeach()
endforeach()
if(checked EQUAL 0)
  message(FATAL_ERROR "no flagged kernel objects among ${OBJECTS}")
endif()
if(offenders)
  list(JOIN offenders "\n  " text)
  message(FATAL_ERROR "flagged kernel objects define shared symbols:\n  ${text}")
endif()
message(STATUS "${checked} flagged kernel objects define no shared symbols")
