// Reading an address file: a line is a run of bytes ended by CR LF, LF CR, LF, CR or another
// control byte, at most 99 bytes; a record is the run of lines up to a blank line; its list entry
// joins the lines with " ** ".
#include "addresses/addrreader.h"

#include "common/int16.h"
#include "common/safetext.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Bytes 0x80 and up are text (UTF-8 names must survive); only bytes below 0x20 end a line.
bool isControlByte(unsigned char c) { return c < 0x20; }
bool isLineEndByte(unsigned char c) { return c == '\r' || c == '\n'; }

constexpr size_t kSourceBlock = 64 * 1024;
// Bytes of the previous block kept in front of the next one, so that a line cut at its limit
// can give back the bytes of a cut character whatever the block boundary.
constexpr size_t kKeep = 8;

// Decodes got raw bytes into the block after its first keep bytes; the number of UTF-8 bytes
// placed.
UINT decodeInto(AddressSource& s, size_t keep, UINT got) {
    std::string text;
    DecodeText(s.decoder, s.raw.data(), got, text);
    if (s.block.size() < keep + text.size()) s.block.resize(keep + text.size());
    std::memcpy(s.block.data() + keep, text.data(), text.size());
    return static_cast<UINT>(text.size());
}

// The next block of the source; false at the end of the file or on a failed read.
bool fillSource(AddressSource& s) {
    if (s.ended) return false;
    size_t keep = std::min(kKeep, s.have);
    std::memmove(s.block.data(), s.block.data() + s.have - keep, keep);
    UINT got;
    if (s.decoder) {
        // Raw blocks until one gives a whole character (a block may end inside one).
        do {
            got = _lread(s.file, s.raw.data(), static_cast<UINT>(s.raw.size()));
            if (got != static_cast<UINT>(HFILE_ERROR) && got > 0)
                got = decodeInto(s, keep, got);
            else
                break;
        } while (got == 0);
    } else {
        got = _lread(s.file, s.block.data() + keep, static_cast<UINT>(s.block.size() - keep));
    }
    if (got == static_cast<UINT>(HFILE_ERROR) || got == 0) {
        s.failed = got != 0;
        if (s.failed) s.error = errno ? errno : EIO;
        s.ended = true;
        s.have = s.at = keep;
        return false;
    }
    s.have = keep + got;
    s.at = keep;
    return true;
}

int nextByte(AddressSource& s) {
    if (s.at == s.have && !fillSource(s)) return -1;
    return static_cast<unsigned char>(s.block[s.at++]);
}

int peekByte(AddressSource& s) {
    if (s.at == s.have && !fillSource(s)) return -1;
    return static_cast<unsigned char>(s.block[s.at]);
}

// Takes a run of control bytes that are no line ends; long runs of NUL bytes (the holes of a
// sparse file) go eight at a time.
void skipControlRun(AddressSource& s) {
    for (;;) {
        while (s.at + 8 <= s.have) {
            uint64_t word;
            std::memcpy(&word, s.block.data() + s.at, 8);
            if (word != 0) break;
            s.at += 8;
        }
        int c = peekByte(s);
        if (c < 0 || !isControlByte(static_cast<unsigned char>(c)) ||
            isLineEndByte(static_cast<unsigned char>(c)))
            return;
        ++s.at;
    }
}

} // namespace

void openAddressSource(AddressSource& source, HFILE file) {
    DestroyTextDecoder(source.decoder);
    source.decoder = nullptr;
    source.have = source.at = 0;
    source.ended = source.failed = false;
    source.file = file;
    source.block.resize(kSourceBlock);
    if (file == HFILE_ERROR) {
        source.ended = source.failed = true;
        return;
    }
    fillSource(source);
    const char* head = source.block.data();
    unsigned char a = source.have >= 2 ? static_cast<unsigned char>(head[0]) : 0,
                  b = source.have >= 2 ? static_cast<unsigned char>(head[1]) : 0;
    int order = a == 0xFE && b == 0xFF   ? 1
                : a == 0xFF && b == 0xFE ? 2
                                         : DetectUtf16Order(head, source.have);
    if (order == 0) return;
    source.decoder = CreateTextDecoder(order == 1 ? "UTF-16BE" : "UTF-16LE");
    if (!source.decoder) return;
    // The first block again, as UTF-8, without its mark.
    size_t mark = (a == 0xFE && b == 0xFF) || (a == 0xFF && b == 0xFE) ? 2 : 0;
    source.raw.assign(head + mark, head + source.have);
    UINT got = static_cast<UINT>(source.raw.size());
    source.raw.resize(kSourceBlock);
    source.have = got ? decodeInto(source, 0, got) : 0;
    source.at = 0;
}

bool readSourceBlock(AddressSource& source) { return fillSource(source); }

int readTextLine(AddressSource& source, char* buffer, int size, LineEnd* end) {
    std::memset(buffer, 0, static_cast<size_t>(size) + 1);
    int n = 0, stored = 0;
    LineEnd how = LINE_END_CUT;
    while (n < size) {
        int c = nextByte(source);
        if (c < 0 && stored > 0 && !source.failed) {
            // A last line without a line end is still a line: dropping it would print the
            // last address without its last line (files saved without a final line end).
            how = LINE_END_FILE;
            ++n; // as if the end of the file were its line end, so a one-byte line is no empty read
            break;
        }
        if (c < 0) {
            std::memset(buffer, 0, static_cast<size_t>(size) + 1);
            if (end) *end = LINE_END_FILE;
            return 0;
        }
        ++n;
        if (isControlByte(static_cast<unsigned char>(c))) {
            if (c == '\r' || c == '\n') {
                // CR LF is one line end, and so is LF CR (the reverse pair some programs
                // write), whatever the block boundary between them.
                int pair = c == '\r' ? '\n' : '\r';
                if (peekByte(source) == pair) {
                    ++source.at;
                    ++n;
                }
                how = LINE_END_NEWLINE;
            } else {
                how = LINE_END_CONTROL;
                if (stored == 0) skipControlRun(source);
            }
            break;
        }
        buffer[stored++] = static_cast<char>(c);
    }
    // A line cut at its length limit never ends inside a character: the bytes of the cut
    // character stay in the source and start the next line.
    if (how == LINE_END_CUT) {
        int tail = stored - static_cast<int>(utf8CutLength(buffer, static_cast<size_t>(stored)));
        if (tail > 0 && tail < stored && source.at >= static_cast<size_t>(tail)) {
            source.at -= static_cast<size_t>(tail);
            stored -= tail;
            n -= tail;
            std::memset(buffer + stored, 0, static_cast<size_t>(tail));
        }
    }
    if (end) *end = how;
    return buffer[0] == 0 ? 1 : n;
}

bool isAddressText(const char* bytes, size_t count) {
    if (std::memchr(bytes, 0, count)) return false;
    size_t invalid = 0, i = 0;
    while (i < count) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        size_t need = c < 0x80                 ? 1
                      : c >= 0xC2 && c <= 0xDF ? 2
                      : c >= 0xE0 && c <= 0xEF ? 3
                      : c >= 0xF0 && c <= 0xF4 ? 4
                                               : 0;
        if (need == 0) {
            ++invalid;
            ++i;
            continue;
        }
        size_t k = 1;
        while (k < need && i + k < count &&
               (static_cast<unsigned char>(bytes[i + k]) & 0xC0) == 0x80)
            ++k;
        if (k == need || i + k == count) {
            i += k; // whole, or cut by the end of the block
        } else {
            ++invalid;
            ++i;
        }
    }
    return invalid * 2 <= count;
}

void addRecordLine(EntryBuilder& builder, const char* line) {
    if (!line || !*line) return;
    if (builder.count == RECORD_LINES) endRecord(builder);
    builder.lines[builder.count++].assign(line);
}

void endRecord(EntryBuilder& b) {
    if (b.count > 0) {
        // The lines and the entry are reused from record to record, so a long file costs no
        // allocation per line.
        b.entry.assign(b.lines[0]);
        for (int j = 1; j < b.count; ++j) {
            b.entry += ENTRY_JOINER;
            b.entry += b.lines[j];
        }
        if (b.add) b.add(b.entry);
    }
    b.count = 0;
}

AddressRead readAddressEntries(HFILE file, const std::function<void(const std::string&)>& add) {
    AddressSource source;
    openAddressSource(source, file);
    if (file == HFILE_ERROR) return ADDRESSES_FAILED;
    return readRecordEntries(source, add);
}

AddressRead readRecordEntries(AddressSource& source,
                              const std::function<void(const std::string&)>& add,
                              bool* windows1252) {
    if (!isAddressText(source.block.data(), source.have)) return ADDRESSES_NOT_TEXT;
    if (source.have >= 3 && std::memcmp(source.block.data(), "\xEF\xBB\xBF", 3) == 0) source.at = 3;
    EntryBuilder builder;
    builder.add = add;
    char line[LINE_BYTES + 1];
    bool lineHasText = false; // the line between two line ends holds text: it is no blank line
    for (;;) {
        LineEnd how;
        int r = readTextLine(source, line, LINE_BYTES, &how);
        if (r <= 0) break;
        if (r > 1) {
            if (isValidUtf8(line)) {
                addRecordLine(builder, line);
            } else {
                // Files written on Windows are mostly in its Western code page.
                addRecordLine(builder, windows1252ToUtf8(line).c_str());
                if (windows1252) *windows1252 = true;
            }
            lineHasText = true;
        }
        if (how == LINE_END_NEWLINE) {
            if (!lineHasText) endRecord(builder);
            lineHasText = false;
        }
    }
    endRecord(builder);
    return source.failed ? ADDRESSES_FAILED : ADDRESSES_READ;
}

std::vector<std::string> splitEntryLines(const char* entry) {
    std::vector<std::string> lines;
    const char* start = entry;
    for (const char* at; (at = std::strstr(start, ENTRY_JOINER)) != nullptr; start = at + 4)
        lines.emplace_back(start, static_cast<size_t>(at - start));
    lines.emplace_back(start);
    return lines;
}

bool isValidUtf8(std::string_view t) {
    size_t i = 0, n = t.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(t[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int more = c >= 0xF0 && c < 0xF5   ? 3
                   : c >= 0xE0 && c < 0xF0 ? 2
                   : c >= 0xC2 && c < 0xE0 ? 1
                                           : -1;
        if (more < 0 || i + static_cast<size_t>(more) >= n) return false;
        for (int k = 1; k <= more; ++k)
            if ((static_cast<unsigned char>(t[i + k]) & 0xC0) != 0x80) return false;
        // No overlong forms, no surrogates, nothing past U+10FFFF.
        unsigned char d = static_cast<unsigned char>(t[i + 1]);
        if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d >= 0xA0) || (c == 0xF0 && d < 0x90) ||
            (c == 0xF4 && d >= 0x90))
            return false;
        i += static_cast<size_t>(more) + 1;
    }
    return true;
}

std::string windows1252ToUtf8(std::string_view bytes) {
    // One decoder for the whole run: the code page has one byte per character, so it keeps
    // nothing from one text to the next.
    static HTEXTDECODER decoder = CreateTextDecoder("windows-1252");
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    DecodeText(decoder, bytes.data(), bytes.size(), out);
    return out;
}
