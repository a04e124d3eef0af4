#include "shell/cli.h"

#include "platform/platform.h"

int mardexMain(int argc, char** argv) { return PlatformWinMain(argc, argv); }
