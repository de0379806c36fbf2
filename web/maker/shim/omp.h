#pragma once
// WebAssembly has no OpenMP: the page's texture maker runs on its worker's
// one thread, as the native maker keeps libimagequant to one.
static inline void omp_set_num_threads(int) {}
