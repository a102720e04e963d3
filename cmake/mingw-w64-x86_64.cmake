# Cross-building the Windows x64 program on Debian with MinGW-w64. The -posix compilers carry the
# winpthreads runtime behind std::thread and std::mutex (the -win32 ones have neither).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VNR_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VNR_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VNR_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${VNR_MINGW_PREFIX}-windres)
set(CMAKE_AR ${VNR_MINGW_PREFIX}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${VNR_MINGW_PREFIX}-ranlib CACHE FILEPATH "")
set(CMAKE_STRIP ${VNR_MINGW_PREFIX}-strip CACHE FILEPATH "")

# Headers and libraries come from the MinGW-w64 tree only; programs (the Linux-built packer) from
# the host.
set(CMAKE_FIND_ROOT_PATH /usr/${VNR_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes and winpthreads go inside each executable, so that it imports system DLLs
# alone and runs on a machine that has no MinGW.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc")

# Windows programs are run on this machine through Wine: ctest starts each test that way, and
# GoogleTest discovery happens when ctest runs, so the build itself never starts Wine.
find_program(VNR_WINE wine)
if(VNR_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VNR_WINE})
endif()
