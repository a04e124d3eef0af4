// The mardex binary: the program in a window, or a command-line mode.
#include "shell/cli.h"

int main(int argc, char** argv) { return mardexMain(argc, argv); }
