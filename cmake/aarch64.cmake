# Cross build for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu:
#
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64.cmake \
#         -DVORMISTALE_AARCH64_LIBS=PREFIX -DVORMISTALE_WINDOW=OFF -DVORMISTALE_TEXTURE_MAKER=OFF -DVORMISTALE_TESTS=OFF
#
# PREFIX holds zlib, libpng and giflib built for aarch64 (include/, lib/), as
# tools/debian-source-libs.sh makes them; tools/build-aarch64.sh does all of it.
# Libraries and headers are looked for only there and in the cross compiler's
# own root, never among the machine's own (x86-64) ones.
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
set(ENV{PKG_CONFIG_LIBDIR} "${VORMISTALE_AARCH64_LIBS}/lib/pkgconfig:/usr/lib/aarch64-linux-gnu/pkgconfig")

# The programs run on this machine through Debian's qemu-user, with the cross
# compiler's C and C++ libraries.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)
