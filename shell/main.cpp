// The mardex binary: the program in a window, or a command-line mode.
#include "shell/cli.h"

#include <malloc.h>

int main(int argc, char** argv) {
    // Every printed page compresses its contents with a fresh compression state of about a
    // quarter of a megabyte, freed again at the page's end. With the C library's default the
    // freed top of the heap goes back to the system at once and the next page takes it anew,
    // page fault by page fault (half the faults of a long job). A few megabytes kept free at
    // the top are taken again without any.
    mallopt(M_TRIM_THRESHOLD, 4 << 20);
    return mardexMain(argc, argv);
}
