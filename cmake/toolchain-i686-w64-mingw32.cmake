# Cross build for 32-bit Windows with Debian's mingw-w64. The posix-thread
# compilers are named: the default (win32-thread) ones lack std::mutex and
# std::call_once. Test programs run through Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(TRELL_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${TRELL_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TRELL_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TRELL_MINGW_PREFIX}-windres)
set(CMAKE_AR ${TRELL_MINGW_PREFIX}-gcc-ar-posix CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB ${TRELL_MINGW_PREFIX}-gcc-ranlib-posix CACHE FILEPATH "Ranlib")
set(CMAKE_NM ${TRELL_MINGW_PREFIX}-nm CACHE FILEPATH "nm")
set(CMAKE_OBJDUMP ${TRELL_MINGW_PREFIX}-objdump CACHE FILEPATH "objdump")

set(CMAKE_FIND_ROOT_PATH /usr/${TRELL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(TRELL_WINE wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TRELL_WINE})
