// Global memory blocks: movable blocks reached through a lock, as the printer-setup records
// (DEVMODE, DEVNAMES) are passed between the program and the common dialogs.
#pragma once

#include "platform/messages.h"
#include "platform/types.h"

// A block of bytes (zeroed with GMEM_ZEROINIT); null when there is no memory.
HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
// The block's bytes while it is locked; null for a bad handle.
void* GlobalLock(HGLOBAL block);
// Undoes one lock; returns non-zero while locks remain.
BOOL GlobalUnlock(HGLOBAL block);
// Releases the block; returns null on success, the handle when it could not be released.
HGLOBAL GlobalFree(HGLOBAL block);
// The size of the block in bytes, 0 for a bad handle.
DWORD GlobalSize(HGLOBAL block);
