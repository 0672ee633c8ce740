# Cross-compiles for 64-bit ARM Linux (the phones' instruction set) with Debian's
# g++-aarch64-linux-gnu against a sysroot of unpacked arm64 packages, and runs what it builds
# (tests, and the asset generator during the build) under qemu-user. scripts/test-arm64 makes the
# sysroot and passes it as KOBRISK_ARM64_SYSROOT.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# try_compile projects re-read this file without the cache; the environment carries the sysroot.
if(NOT KOBRISK_ARM64_SYSROOT AND DEFINED ENV{KOBRISK_ARM64_SYSROOT})
  set(KOBRISK_ARM64_SYSROOT $ENV{KOBRISK_ARM64_SYSROOT})
endif()
if(NOT KOBRISK_ARM64_SYSROOT OR NOT EXISTS ${KOBRISK_ARM64_SYSROOT}/usr/include)
  message(FATAL_ERROR "KOBRISK_ARM64_SYSROOT must name an unpacked arm64 sysroot (scripts/test-arm64 makes one)")
endif()
set(ENV{KOBRISK_ARM64_SYSROOT} ${KOBRISK_ARM64_SYSROOT})

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_SYSROOT ${KOBRISK_ARM64_SYSROOT})
# Shared libraries in the sysroot name others they need; the linker finds them there.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-Wl,-rpath-link,${KOBRISK_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu -Wl,-rpath-link,${KOBRISK_ARM64_SYSROOT}/lib/aarch64-linux-gnu")
set(CMAKE_SHARED_LINKER_FLAGS_INIT ${CMAKE_EXE_LINKER_FLAGS_INIT})

set(CMAKE_FIND_ROOT_PATH ${KOBRISK_ARM64_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(ENV{PKG_CONFIG_SYSROOT_DIR} ${KOBRISK_ARM64_SYSROOT})
set(ENV{PKG_CONFIG_LIBDIR}
    "${KOBRISK_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${KOBRISK_ARM64_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

find_program(KOBRISK_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KOBRISK_QEMU_AARCH64} -L ${KOBRISK_ARM64_SYSROOT})
