// File service: handles on buffered readers, so a one-byte read costs a memory copy.
#pragma once

#include "platform/types.h"

typedef int HFILE;
#define HFILE_ERROR (-1)

#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_READWRITE 0x0002

// Seek origins.
#define SEEK_FROM_START 0
#define SEEK_FROM_CURRENT 1
#define SEEK_FROM_END 2

HFILE _lopen(LPCSTR path, int mode);
// Bytes read (0 at the end of the file), or (UINT)HFILE_ERROR on a failed read.
UINT _lread(HFILE file, void* buffer, UINT count);
// The new position from the start, or -1 when the seek fails.
LONG _llseek(HFILE file, LONG offset, int origin);
HFILE _lclose(HFILE file);

// The folder the Open dialog starts in: the user's home folder.
UINT GetSystemDirectory(LPSTR buf, UINT size);
