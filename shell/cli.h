// The mardex command line: the program in a window, or one of the modes without windows.
#pragma once

int mardexMain(int argc, char** argv);
