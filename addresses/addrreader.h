// Reading an address file of records of lines: blocks of a stream, lines and their ends, text
// checks, and the list entries of records. Pure reading: no window and no cell is touched.
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The joiner between the lines of a record in its list entry.
#define ENTRY_JOINER " ** "
// Bytes of one line of the file, and lines of one record.
#define LINE_BYTES 99
#define RECORD_LINES 10

// An address file open for reading, taken block by block: a regular file, a pipe, a FIFO and a
// device are all read as a stream, to their end, with the same record rules.
struct AddressSource {
    HFILE file = HFILE_ERROR;
    std::vector<char> block;
    size_t have = 0, at = 0; // bytes in block, and the next one to take
    bool ended = false;      // the end of the file, or a failed read
    bool failed = false;     // a read failed (or a signal stopped the reading)
    int error = 0;           // the system's reason of the failed read (errno)
    // Text of another character set (UTF-16) is decoded block by block: block then holds
    // UTF-8, and raw the bytes read.
    HTEXTDECODER decoder = nullptr;
    std::vector<char> raw;
    AddressSource() = default;
    AddressSource(const AddressSource&) = delete;
    AddressSource& operator=(const AddressSource&) = delete;
    ~AddressSource() { DestroyTextDecoder(decoder); }
};
// Reads the first block of file into source. UTF-16, with a byte-order mark or told by its
// zero bytes, is decoded from then on, so every reader takes UTF-8 from the source.
void openAddressSource(AddressSource& source, HFILE file);
// The next block into source (its new bytes from source.at to source.have); false at the end
// of the file or on a failed read.
bool readSourceBlock(AddressSource& source);

// How a line of the file ended: at CR LF, LF or CR; at another control byte (a tab, a NUL, ...);
// at the length limit; or at the end of the file.
enum LineEnd { LINE_END_NEWLINE, LINE_END_CONTROL, LINE_END_CUT, LINE_END_FILE };
// One line of the source into buffer (size + 1 bytes): 0 at the end of the file or on a failed
// read, 1 for an empty read, otherwise the bytes consumed with the line end (a last line without
// one counts the end of the file as one). CR LF is one line end; a run of other control bytes is
// one empty read.
int readTextLine(AddressSource& source, char* buffer, int size, LineEnd* end = nullptr);

// Whether the first block of a file is text: no NUL byte, and valid UTF-8 for the most part.
bool isAddressText(const char* bytes, size_t count);

// The list entries of records, for every reader of addresses: the lines of a record go in one
// at a time (empty lines are no lines), and endRecord hands its entry, the lines joined by
// " ** ", to add. A record of more than ten lines goes on as an entry of its own, so no line is
// lost from the list.
struct EntryBuilder {
    std::function<void(const std::string&)> add;
    std::string lines[RECORD_LINES];
    int count = 0;
    std::string entry;
};
void addRecordLine(EntryBuilder& builder, const char* line);
void endRecord(EntryBuilder& builder);

// What reading an address file came to.
// ADDRESSES_REFUSED: text, but nothing in it is an address (a CSV header of other columns).
enum AddressRead { ADDRESSES_READ, ADDRESSES_NOT_TEXT, ADDRESSES_FAILED, ADDRESSES_REFUSED };
// Reads every record of an open file and hands each non-empty list entry to add, in file order.
// A file that is not text adds nothing; a failed or interrupted read keeps what came before it.
// A byte-order mark at the start is skipped; CR LF, LF and CR each end a line, and one blank
// line ends a record.
AddressRead readAddressEntries(HFILE file, const std::function<void(const std::string&)>& add);
// The same over a source already opened (its first block read, nothing taken from it yet).
// A line that is not UTF-8 is read as Windows-1252, and *windows1252 is set.
AddressRead readRecordEntries(AddressSource& source,
                              const std::function<void(const std::string&)>& add,
                              bool* windows1252 = nullptr);
// The lines of a list entry, split at each " ** " (a cell takes the first CELL_LINES).
std::vector<std::string> splitEntryLines(const char* entry);

// What every reader checks and decodes text with: Windows-1252 bytes as UTF-8 (also a vCard
// value's 8-bit CHARSET), and whether text is valid UTF-8.
std::string windows1252ToUtf8(std::string_view bytes);
bool isValidUtf8(std::string_view text);
