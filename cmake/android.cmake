# Android, API level 21 or later, through the NDK's own toolchain file: arm64-v8a for phones unless
# ANDROID_ABI says otherwise (x86_64 for the emulator). The NDK is found from ANDROID_NDK_HOME (or
# ANDROID_NDK_ROOT); without it the configure step stops with one message.
set(ANDROID_ABI arm64-v8a CACHE STRING "Android ABI: arm64-v8a, or x86_64 for the emulator")
set(ANDROID_PLATFORM 21 CACHE STRING "Lowest Android API level")
set(ANDROID_STL c++_shared CACHE STRING "C++ runtime, shared with SDL2 and the app")

set(skylarken_ndk "")
foreach(variable ANDROID_NDK_HOME ANDROID_NDK_ROOT)
  if(NOT skylarken_ndk AND DEFINED ENV{${variable}})
    set(skylarken_ndk "$ENV{${variable}}")
  endif()
endforeach()
if(NOT skylarken_ndk OR NOT EXISTS "${skylarken_ndk}/build/cmake/android.toolchain.cmake")
  message(FATAL_ERROR "The android presets need the Android NDK (r23 or later): set ANDROID_NDK_HOME "
                      "to the NDK's folder, the one that holds build/cmake/android.toolchain.cmake "
                      "(now: '${skylarken_ndk}'). See docs/android.md.")
endif()
include("${skylarken_ndk}/build/cmake/android.toolchain.cmake")
# The NDK's clang contracts multiply-adds by default; a round must play as it does on every other build.
string(APPEND CMAKE_C_FLAGS_INIT " -ffp-contract=off -fno-fast-math")
string(APPEND CMAKE_CXX_FLAGS_INIT " -ffp-contract=off -fno-fast-math")
# Android 15 and later run on devices with 16 KB pages: a library whose segments are aligned to less is
# refused there (the NDK aligns so by itself only from r28 on).
string(APPEND CMAKE_SHARED_LINKER_FLAGS_INIT " -Wl,-z,max-page-size=16384")
