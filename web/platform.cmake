# The stand-in PC in a browser or node: the machine of pc/ with the page's
# clock and video memory, the canvas presenter, and the headless one for the
# node tools. zlib, libpng and giflib come from VORMISTALE_WEB_LIBS (web/wasm-libs.sh).
set(VORMISTALE_WEB_LIBS "" CACHE PATH "Folder with include/ and lib/ of zlib, libpng and giflib built for WebAssembly")
if(NOT EXISTS "${VORMISTALE_WEB_LIBS}/lib/libpng.a")
  message(FATAL_ERROR "no libpng for WebAssembly in '${VORMISTALE_WEB_LIBS}': build with web/build.sh")
endif()
add_library(ZLIB::ZLIB STATIC IMPORTED)
set_target_properties(ZLIB::ZLIB PROPERTIES IMPORTED_LOCATION ${VORMISTALE_WEB_LIBS}/lib/libz.a
  INTERFACE_INCLUDE_DIRECTORIES ${VORMISTALE_WEB_LIBS}/include)
add_library(PNG::PNG STATIC IMPORTED)
set_target_properties(PNG::PNG PROPERTIES IMPORTED_LOCATION ${VORMISTALE_WEB_LIBS}/lib/libpng.a
  INTERFACE_INCLUDE_DIRECTORIES ${VORMISTALE_WEB_LIBS}/include INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
add_library(GIF::GIF STATIC IMPORTED)
set_target_properties(GIF::GIF PROPERTIES IMPORTED_LOCATION ${VORMISTALE_WEB_LIBS}/lib/libgif.a
  INTERFACE_INCLUDE_DIRECTORIES ${VORMISTALE_WEB_LIBS}/include)

# Two features every browser of the last years runs (Chrome 75, Firefox 79,
# Safari 15): float-to-integer conversions that saturate instead of trapping
# (fewer instructions around each, though V8 still checks the range; the
# column's hottest conversions avoid them, see src/render/column.cpp), and
# memory.fill and
# memory.copy for the buffer resets and the copy to video memory, which take
# half the time of the library's loops. SIMD (-msimd128) was measured too,
# the compiler's own and the column's turned outlines written out two points
# a step: neither was faster than these scalar loops in chromium's engine.
add_compile_options(-mnontrapping-fptoint -mbulk-memory)
add_link_options(-mnontrapping-fptoint -mbulk-memory)

file(GLOB PLATFORM_SOURCES CONFIGURE_DEPENDS
  src/platform/pc/*.cpp src/platform/headless/*.cpp src/platform/web/*.cpp)
# The page's own clock and video memory stand in for the OS ones.
list(FILTER PLATFORM_SOURCES EXCLUDE REGEX "src/platform/pc/(tick_clock|video_memory|double_mapping)\\.cpp$")
# The page's in-memory files answer the C library's file calls; they are the
# page's alone (the node tools read and write the real file system).
list(FILTER PLATFORM_SOURCES EXCLUDE REGEX "src/platform/web/page_files\\.cpp$")
add_library(vormistale_platform STATIC ${PLATFORM_SOURCES})
target_include_directories(vormistale_platform PUBLIC src)
