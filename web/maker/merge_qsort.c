/* qsort as the native texture maker's C library (glibc) runs it for any array
 * that fits in memory: a top-down merge sort that takes from the left half on
 * a tie. libimagequant sorts with comparisons that never say "equal", so
 * which of two equal colours comes first, and with it the palette, depends on
 * how the sort goes; WebAssembly's own C library (musl) sorts another way.
 * This one, linked into the page's maker ahead of it, sorts as glibc does. */
#include <stdlib.h>
#include <string.h>

static void merge_sort(char* items, size_t count, size_t size, int (*compare)(const void*, const void*), char* spare) {
    if (count <= 1) return;
    size_t left = count / 2, right = count - left;
    char *a = items, *b = items + left * size, *out = spare;
    merge_sort(a, left, size, compare, spare);
    merge_sort(b, right, size, compare, spare);
    while (left > 0 && right > 0) {
        if (compare(a, b) <= 0) {
            memcpy(out, a, size);
            a += size;
            --left;
        } else {
            memcpy(out, b, size);
            b += size;
            --right;
        }
        out += size;
    }
    if (left > 0) memcpy(out, a, left * size);
    memcpy(items, spare, (count - right) * size);
}

void qsort(void* items, size_t count, size_t size, int (*compare)(const void*, const void*)) {
    if (count <= 1) return;
    char* spare = malloc(count * size);
    if (!spare) abort();
    merge_sort(items, count, size, compare, spare);
    free(spare);
}
