# Cross-builds for 64-bit Windows with Debian's mingw-w64 (posix threads, for std::thread) and
# runs what the build itself executes (generators, test discovery) and the tests under wine.
#   cmake -DCMAKE_TOOLCHAIN_FILE=packaging/windows/mingw-w64.cmake -DVANTREL_WINDOWS_PREFIX=DIR
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_AR ${triple}-gcc-ar-posix)
set(CMAKE_RANLIB ${triple}-gcc-ranlib-posix)

# The libraries built for Windows live in one prefix; try_compile and the project both see it.
set(VANTREL_WINDOWS_PREFIX "" CACHE PATH "Where the Windows builds of the libraries are installed")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VANTREL_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${triple} ${VANTREL_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One wine prefix for the build and its tests, whose server scripts/windows-wine.sh keeps running.
set(VANTREL_WINEPREFIX "$ENV{WINEPREFIX}" CACHE PATH "The wine prefix the build and tests run in")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VANTREL_WINEPREFIX)
find_program(VANTREL_WINE NAMES wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${VANTREL_WINEPREFIX} WINEDEBUG=-all
    WINEDLLOVERRIDES=mscoree,mshtml= ${VANTREL_WINE})

if(VANTREL_WINDOWS_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} "${VANTREL_WINDOWS_PREFIX}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
