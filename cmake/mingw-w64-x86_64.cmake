# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (posix thread model). The C and C++
# runtimes and winpthread are linked statically, so tapquarry.exe needs no DLLs of the toolchain.
# TAPQUARRY_WINDOWS_DEPS names the folder of the cross-built libraries (scripts/windows-deps.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triple}-windres)

# Try-compiles see the same settings as the build.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TAPQUARRY_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triple})
if(TAPQUARRY_WINDOWS_DEPS)
  list(APPEND CMAKE_FIND_ROOT_PATH ${TAPQUARRY_WINDOWS_DEPS})
  # pkg-config looks only at the cross-built libraries, never at the build machine's.
  set(ENV{PKG_CONFIG_LIBDIR} ${TAPQUARRY_WINDOWS_DEPS}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
