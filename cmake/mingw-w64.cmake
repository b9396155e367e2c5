# Cross-builds for 64-bit Windows with Debian's MinGW-w64 compilers against a
# prefix of Qt, libjpeg-turbo and GoogleTest built for Windows
# (scripts/build-windows-toolchain.sh makes one). The prefix comes from
# KELVANOR_WINDOWS_PREFIX, as a cache variable or from the environment.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_SYSTEM_VERSION 10)

# The "posix" thread model: std::thread and Qt 6 need it, and the plain
# compiler names point to the "win32" one.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_OBJDUMP /usr/bin/x86_64-w64-mingw32-objdump CACHE FILEPATH "")

if(NOT KELVANOR_WINDOWS_PREFIX AND DEFINED ENV{KELVANOR_WINDOWS_PREFIX})
  set(KELVANOR_WINDOWS_PREFIX $ENV{KELVANOR_WINDOWS_PREFIX})
endif()
if(NOT KELVANOR_WINDOWS_PREFIX)
  message(FATAL_ERROR "KELVANOR_WINDOWS_PREFIX names no prefix (see scripts/build-windows-toolchain.sh)")
endif()
# try_compile runs in a project of its own: hand the prefix on.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KELVANOR_WINDOWS_PREFIX)
set(KELVANOR_WINDOWS_PREFIX ${KELVANOR_WINDOWS_PREFIX} CACHE PATH "Qt, libjpeg and GoogleTest built for Windows")

# Headers, libraries and CMake packages come from the prefix and MinGW's own
# folder only, never from the build machine's /usr.
list(APPEND CMAKE_PREFIX_PATH ${KELVANOR_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${KELVANOR_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest runs the test programs through Wine.
find_program(KELVANOR_WINE NAMES wine64 wine)
if(KELVANOR_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KELVANOR_WINE})
endif()
