// File service: handles on buffered readers, so a one-byte read costs a memory copy.
#pragma once

#include "platform/types.h"

#include <csignal>
#include <cstdint>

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
// The new position from the start, or -1 when the seek fails. Positions are 64-bit, so files
// over 4 GiB are read to their end.
int64_t _llseek(HFILE file, int64_t offset, int origin);
HFILE _lclose(HFILE file);

// Once *flag is non-zero, an open or read that waits (a FIFO with no writer, a pipe with no
// data) and is interrupted by a signal fails instead of waiting again, and no further block
// is read: a batch job's SIGINT or SIGTERM ends it wherever it is. Null: reads go on.
void FileSetInterruptFlag(const volatile std::sig_atomic_t* flag);

// The folder the Open dialog starts in: the user's home folder.
UINT GetSystemDirectory(LPSTR buf, UINT size);
