// Character sets: text in a named character set turned into UTF-8, the program's own text, by
// the toolkit's decoders (every set the system's ICU knows: Windows code pages, ISO 8859,
// Shift_JIS, EUC, GB 18030, Big5, KOI8, UTF-16 and UTF-32 ...).
#pragma once

#include "platform/types.h"

#include <cstddef>
#include <string>

typedef struct TextDecoderObject* HTEXTDECODER;

// A decoder for the set named charset (names as MIME and vCard CHARSET give them, any case).
// ISO-8859-1 and US-ASCII are read as Windows-1252, their superset as programs write them.
// Null when the set is not known.
HTEXTDECODER CreateTextDecoder(LPCSTR charset);
// Appends the UTF-8 of count bytes to out. A character cut by the end of the bytes is kept
// for the next call, so a stream can be decoded block by block. FALSE once the stream held a
// sequence that is not of the set (it becomes U+FFFD; the rest is decoded).
BOOL DecodeText(HTEXTDECODER decoder, const char* bytes, size_t count, std::string& out);
void DestroyTextDecoder(HTEXTDECODER decoder);

// The whole of count bytes in charset as UTF-8 into out; FALSE for a set not known (out
// untouched) or bytes not of the set (decoded with U+FFFD in their place).
BOOL TextToUtf8(LPCSTR charset, const char* bytes, size_t count, std::string& out);

// The byte order of UTF-16 text without a byte-order mark, told by its zero bytes (the high
// bytes of Latin letters, digits and punctuation): 1 big-endian, 2 little-endian, 0 when the
// bytes do not look like UTF-16.
int DetectUtf16Order(const char* bytes, size_t count);
