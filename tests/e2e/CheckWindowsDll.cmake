# Checks the Windows plug-in file from its headers (objdump -p): a PE32 DLL for
# i386 that exports exactly VSTPluginMain, main and MAIN, and needs no DLL but
# the system's own.
# Run as: cmake -DDLL=... -DOBJDUMP=... -P CheckWindowsDll.cmake
cmake_minimum_required(VERSION 3.20)
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "objdump could not read ${DLL}")
endif()

if(NOT headers MATCHES "file format pei-i386")
  message(FATAL_ERROR "not a PE32 file for i386")
endif()
if(NOT headers MATCHES "Magic[ \t]+010b")
  message(FATAL_ERROR "optional header is not PE32")
endif()
if(NOT headers MATCHES "Characteristics[^\n]*\n([^\n]*\n)*[ \t]+DLL\n")
  message(FATAL_ERROR "the file is not marked as a DLL")
endif()

# The export name table: "[Ordinal/Name Pointer] Table" lines "[   n] name".
# Square brackets would bend CMake's list splitting, so they become angles.
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table[^\n]*\n(([ \t]*\\[[ 0-9]+\\][^\n]*\n)*)" table "${headers}")
set(table "${CMAKE_MATCH_1}")
string(REPLACE "[" "<" table "${table}")
string(REPLACE "]" ">" table "${table}")
string(REGEX MATCHALL ">[ \t]+[^ \t\n]+" entries "${table}")
set(exports)
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "^>[ \t]+" "" name "${entry}")
  list(APPEND exports ${name})
endforeach()
list(SORT exports)
if(NOT exports STREQUAL "MAIN;VSTPluginMain;main")
  message(FATAL_ERROR "exports are '${exports}', not MAIN, VSTPluginMain and main")
endif()

# Every DLL it imports must come with Windows.
set(system_dlls advapi32.dll comctl32.dll comdlg32.dll gdi32.dll gdiplus.dll kernel32.dll msvcrt.dll ole32.dll
    oleaut32.dll shell32.dll user32.dll uuid.dll winmm.dll)
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
if(NOT imports)
  message(FATAL_ERROR "no imported DLLs found")
endif()
foreach(line IN LISTS imports)
  string(REGEX REPLACE "^DLL Name: " "" dll "${line}")
  string(STRIP "${dll}" dll)
  string(TOLOWER "${dll}" lower)
  if(NOT lower IN_LIST system_dlls)
    message(FATAL_ERROR "needs ${dll}, which is not a system DLL")
  endif()
  message(STATUS "imports ${dll}")
endforeach()
message(STATUS "exports ${exports}")
