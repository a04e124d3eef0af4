// The mardex binary: the program in a window, or a command-line mode.
#include "shell/cli.h"

#include <malloc.h>

int main(int argc, char** argv) {
    // Every printed page is compressed through buffers the PDF writer takes afresh for it (two
    // of 16 MB, of which a page touches a few dozen kilobytes, and a compression state of a
    // quarter of a megabyte). By the C library's defaults such blocks are mapped from the
    // system and given back at every page, and each page then faults its memory in anew: half
    // the faults of a long job and most of its system time. Taken from the heap and kept there
    // when freed, they are used again without a fault; what is never touched costs nothing.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    return mardexMain(argc, argv);
}
