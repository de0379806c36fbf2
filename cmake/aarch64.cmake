# Cross build for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu:
#
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64.cmake \
#         -DVORMISTALE_AARCH64_LIBS=PREFIX -DVORMISTALE_WINDOW=OFF -DVORMISTALE_TEXTURE_MAKER=OFF -DVORMISTALE_TESTS=OFF
#
# PREFIX holds zlib, libpng and giflib built for aarch64 (include/, lib/), as
# tools/debian-source-libs.sh makes them. For the window, VORMISTALE_AARCH64_ROOT
# names a folder of Debian's arm64 SDL2 and Xlib packages unpacked, as
# tools/debian-binary-root.sh makes it (and VORMISTALE_WINDOW stays on).
# tools/build-aarch64.sh does all of it. Libraries and headers are looked for
# only in those folders and in the cross compiler's own root, never among the
# machine's own (x86-64) ones.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(VORMISTALE_AARCH64_LIBS "" CACHE PATH "Folder with include/ and lib/ of zlib, libpng and giflib built for aarch64")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VORMISTALE_AARCH64_LIBS)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu ${VORMISTALE_AARCH64_LIBS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config likewise: never the machine's own .pc files.
set(ENV{PKG_CONFIG_LIBDIR} "${VORMISTALE_AARCH64_LIBS}/lib/pkgconfig")

# For the window: Debian's arm64 packages of SDL2 and Xlib (and what they
# need at run time) unpacked into a folder, not installed.
set(VORMISTALE_AARCH64_ROOT "" CACHE PATH "Folder with Debian's arm64 SDL2 and Xlib packages unpacked, for the window")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VORMISTALE_AARCH64_ROOT)
if(VORMISTALE_AARCH64_ROOT)
  list(APPEND CMAKE_FIND_ROOT_PATH ${VORMISTALE_AARCH64_ROOT})
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "${VORMISTALE_AARCH64_ROOT}")
  set(ENV{PKG_CONFIG_LIBDIR} "$ENV{PKG_CONFIG_LIBDIR}:${VORMISTALE_AARCH64_ROOT}/usr/lib/aarch64-linux-gnu/pkgconfig")
  set(ENV{PKG_CONFIG_LIBDIR} "$ENV{PKG_CONFIG_LIBDIR}:${VORMISTALE_AARCH64_ROOT}/usr/share/pkgconfig")
  # Debian keeps SDL2's configuration header in the multiarch folder.
  set(CMAKE_C_STANDARD_INCLUDE_DIRECTORIES ${VORMISTALE_AARCH64_ROOT}/usr/include/aarch64-linux-gnu)
  set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${VORMISTALE_AARCH64_ROOT}/usr/include/aarch64-linux-gnu)
  # What those libraries link in turn is found there too. A plain variable,
  # not the cache's flags (which only a folder's first configure sets): a
  # folder configured first without the window gets them when it is added.
  set(libs ${VORMISTALE_AARCH64_ROOT}/usr/lib/aarch64-linux-gnu)
  set(CMAKE_EXE_LINKER_FLAGS "-Wl,-rpath-link,${libs}:${libs}/pulseaudio:${VORMISTALE_AARCH64_ROOT}/lib/aarch64-linux-gnu")
  # The programs run on this machine through Debian's qemu-user, with those libraries.
  set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L ${VORMISTALE_AARCH64_ROOT})
else()
  # The programs run on this machine through Debian's qemu-user, with the cross
  # compiler's C and C++ libraries.
  set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)
endif()
