# Cross build for 64-bit Windows with Debian's MinGW-w64 compilers (POSIX thread model, so
# std::thread and std::mutex work). The programs are linked statically: with the compiler's
# runtime as DLLs they would need libwinpthread-1.dll and friends beside them.
# Usage: cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TASKLANE_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TASKLANE_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TASKLANE_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TASKLANE_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TASKLANE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# The tests run under Wine on the build machine.
find_program(TASKLANE_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(TASKLANE_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TASKLANE_WINE64})
endif()
