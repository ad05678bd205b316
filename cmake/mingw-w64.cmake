# Cross-builds for 64-bit Windows with mingw-w64 (the posix thread model, so
# that std::thread works). Libraries come from the prefix that
# tools/windows-deps.sh fills (VEXA_WINDOWS_PREFIX, in the environment or the
# cache) and from mingw-w64's own sysroot, never from this Linux system.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VEXA_WINDOWS_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VEXA_WINDOWS_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VEXA_WINDOWS_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VEXA_WINDOWS_TRIPLET}-windres)
set(CMAKE_AR ${VEXA_WINDOWS_TRIPLET}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${VEXA_WINDOWS_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT VEXA_WINDOWS_PREFIX AND DEFINED ENV{VEXA_WINDOWS_PREFIX})
  set(VEXA_WINDOWS_PREFIX "$ENV{VEXA_WINDOWS_PREFIX}")
endif()
# try_compile projects read this file again and need the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VEXA_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${VEXA_WINDOWS_TRIPLET} ${VEXA_WINDOWS_PREFIX})
if(VEXA_WINDOWS_PREFIX)
  list(APPEND CMAKE_PREFIX_PATH ${VEXA_WINDOWS_PREFIX})
  set(ENV{PKG_CONFIG_LIBDIR} "${VEXA_WINDOWS_PREFIX}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything is linked in, the compiler's own runtime (libgcc, libstdc++,
# winpthread) too, so that an .exe runs alone: under Wine, or on a Windows
# without mingw-w64's DLLs.
# GCC 12's libstdc++ for MinGW defines type_info::operator== out of line in
# the same object as a helper that C++23's inline operator== calls, so any
# typeid comparison links the operator twice; the two are the same code.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--allow-multiple-definition")
# The prefix stands where Linux has /usr: libraries named bare (as the
# converter names MuPDF's) and their headers are found there.
if(VEXA_WINDOWS_PREFIX)
  string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -L${VEXA_WINDOWS_PREFIX}/lib")
  set(CMAKE_C_STANDARD_INCLUDE_DIRECTORIES ${VEXA_WINDOWS_PREFIX}/include)
  set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${VEXA_WINDOWS_PREFIX}/include)
endif()
set(BUILD_SHARED_LIBS OFF CACHE BOOL "")
# Tests and benchmarks run the .exe files through Wine.
find_program(VEXA_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(VEXA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VEXA_WINE})
endif()
