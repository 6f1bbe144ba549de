# cmake -DTOOL=<objdump> -DMODULE=<dll> -P CheckImports.cmake
# Fails unless every DLL the module imports from is one a stock Windows
# installation has. A host loads the module from anywhere, with nothing of
# ours on its search path: a DLL missing there (zlib1.dll, a compiler
# runtime) fails the load with no message from us. Wine ships some of these
# itself, so only the import table tells.
cmake_minimum_required(VERSION 3.25)
set(system_dlls comdlg32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll shell32.dll user32.dll)
execute_process(COMMAND ${TOOL} -p ${MODULE} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${TOOL} -p failed")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" lines "${out}")
if(NOT lines)
  message(FATAL_ERROR "no import table found in ${MODULE}")
endif()
set(imports "")
set(foreign "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^DLL Name: " "" name "${line}")
  string(STRIP "${name}" name)
  string(TOLOWER "${name}" lower)
  list(APPEND imports ${name})
  if(NOT lower IN_LIST system_dlls)
    list(APPEND foreign ${name})
  endif()
endforeach()
if(foreign)
  message(FATAL_ERROR "the module imports from DLLs a stock Windows lacks: ${foreign} (all imports: ${imports})")
endif()
message(STATUS "imports: ${imports}")
