// Which reader an address file needs, the text decoding the CSV and vCard readers share, and
// the label lines they make of an address's fields.
#include "addresses/addrsource.h"

#include "addresses/addrreader.h"
#include "common/safetext.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char a = text[i], b = prefix[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

bool hasExtension(const char* path, const char* ext) {
    size_t n = path ? std::strlen(path) : 0, e = std::strlen(ext);
    return n > e && startsWithNoCase(std::string_view(path + n - e, e), ext);
}

std::string utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    TextToUtf8(bigEndian ? "UTF-16BE" : "UTF-16LE", bytes.data(), bytes.size(), out);
    return out;
}

} // namespace

TextDecoding decodeAddressText(std::string& data) {
    if (data.size() >= 2 && (static_cast<unsigned char>(data[0]) == 0xFF ||
                             static_cast<unsigned char>(data[0]) == 0xFE)) {
        unsigned char a = static_cast<unsigned char>(data[0]),
                      b = static_cast<unsigned char>(data[1]);
        if ((a == 0xFF && b == 0xFE) || (a == 0xFE && b == 0xFF)) {
            data = utf16ToUtf8(std::string_view(data).substr(2), a == 0xFE);
            return TEXT_UTF16;
        }
    }
    if (data.size() >= 3 && data.compare(0, 3, "\xEF\xBB\xBF") == 0) data.erase(0, 3);
    if (std::memchr(data.data(), 0, data.size())) return TEXT_NOT_TEXT;
    if (isValidUtf8(data)) return TEXT_UTF8;
    data = windows1252ToUtf8(data);
    return TEXT_WINDOWS1252;
}

AddressFileKind addressFileKind(const char* path, std::string_view head) {
    std::string text(head);
    // Only the first bytes are looked at: a character cut at their end does not matter here.
    if (text.size() >= 2 && ((static_cast<unsigned char>(text[0]) == 0xFF &&
                              static_cast<unsigned char>(text[1]) == 0xFE) ||
                             (static_cast<unsigned char>(text[0]) == 0xFE &&
                              static_cast<unsigned char>(text[1]) == 0xFF)))
        text = utf16ToUtf8(std::string_view(text).substr(2),
                           static_cast<unsigned char>(text[0]) == 0xFE);
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    size_t start = text.find_first_not_of(" \t\r\n");
    std::string_view body =
        start == std::string::npos ? std::string_view() : std::string_view(text).substr(start);
    if (startsWithNoCase(body, "BEGIN:VCARD")) return ADDRESS_KIND_VCARD;
    if (hasExtension(path, ".vcf") || hasExtension(path, ".vcard")) return ADDRESS_KIND_VCARD;
    if (hasExtension(path, ".csv") || hasExtension(path, ".tsv")) return ADDRESS_KIND_CSV;
    // A file of lines whose first line happens to hold one known word stays a file of lines:
    // a header row names at least two address fields.
    std::string_view first = body.substr(0, body.find_first_of("\r\n"));
    if (csvHeaderMatches(first) >= 2) return ADDRESS_KIND_CSV;
    return ADDRESS_KIND_LINES;
}

std::string joinEntryLines(const std::vector<std::string>& lines) {
    std::string entry;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) entry += ENTRY_JOINER;
        entry += lines[i];
    }
    return entry;
}

namespace {

// Turns the bytes of a CSV or vCard file into UTF-8 piece by piece, as decodeAddressText does
// for a whole text: a byte-order mark is dropped, UTF-16 (with its mark) is converted, and
// for CSV text that stops being valid UTF-8 the rest is read as Windows-1252. A character cut
// at the end of a piece waits for the next one.
class StreamDecoder {
  public:
    explicit StreamDecoder(bool csv) : csv_(csv) {}
    // False when the text holds a NUL byte outside UTF-16: it is not text.
    bool decode(const char* bytes, size_t n, std::string& out, bool last) {
        out.clear();
        carry_.append(bytes, n);
        std::string& d = carry_;
        if (!started_) {
            if (d.size() < 3 && !last) return true;
            started_ = true;
            unsigned char a = d.size() > 0 ? static_cast<unsigned char>(d[0]) : 0,
                          b = d.size() > 1 ? static_cast<unsigned char>(d[1]) : 0;
            if ((a == 0xFF && b == 0xFE) || (a == 0xFE && b == 0xFF)) {
                mode_ = a == 0xFE ? UTF16BE : UTF16LE;
                d.erase(0, 2);
            } else if (d.compare(0, 3, "\xEF\xBB\xBF") == 0) {
                d.erase(0, 3);
            }
        }
        size_t take = d.size();
        if (mode_ == UTF16LE || mode_ == UTF16BE) {
            if (!last) {
                take &= ~static_cast<size_t>(1);
                // A high surrogate waits for its low half.
                if (take >= 2) {
                    unsigned char hi =
                        static_cast<unsigned char>(d[take - (mode_ == UTF16BE ? 2 : 1)]);
                    if (hi >= 0xD8 && hi < 0xDC) take -= 2;
                }
            }
            out = utf16ToUtf8(std::string_view(d).substr(0, take), mode_ == UTF16BE);
        } else {
            if (std::memchr(d.data(), 0, d.size())) return false;
            if (mode_ == UTF8 && csv_) {
                if (!last) take = utf8CutLength(d.data(), d.size());
                if (!isValidUtf8(std::string_view(d).substr(0, take))) {
                    mode_ = WINDOWS1252;
                    take = d.size();
                }
            }
            if (mode_ == WINDOWS1252)
                out = windows1252ToUtf8(std::string_view(d).substr(0, take));
            else
                out.assign(d, 0, take);
        }
        d.erase(0, take);
        return true;
    }
    bool readAsWindows1252() const { return mode_ == WINDOWS1252; }

  private:
    enum { UTF8, UTF16LE, UTF16BE, WINDOWS1252 } mode_ = UTF8;
    bool csv_;
    bool started_ = false;
    std::string carry_;
};

std::string refusal(const char* path, const std::string& columns) {
    return std::string("no column of ") + path + " is a name or an address (columns: " + columns +
           ")";
}

std::string readFailure(const char* path, int error) {
    return std::string(path) + " could not be read: " + std::strerror(error ? error : EIO);
}

} // namespace

namespace {

const char* const kWindows1252Read =
    " is not in UTF-8; it was read as Windows-1252 (Western European).";

AddressRead readLineRecords(AddressSource& source, const char* path, const char* base,
                            const EntrySink& add, std::string& notice) {
    bool windows1252 = false;
    AddressRead r = readRecordEntries(source, add, &windows1252);
    if (r == ADDRESSES_FAILED && source.error != EINTR)
        notice = readFailure(path, source.error);
    else if (windows1252)
        notice = std::string(base) + kWindows1252Read;
    return r;
}

// How feeding a whole file to a reader went.
struct StreamRead {
    bool failed = false;
    bool notText = false;
    int error = 0;
};

// Every piece of the source decoded and parsed as it comes (the first block already read),
// so that only the entries stay.
StreamRead streamInto(AddressSource& source, AddressTextReader& reader, StreamDecoder& decoder) {
    StreamRead got;
    got.failed = source.failed;
    got.error = source.error;
    std::string text;
    auto take = [&](const char* bytes, size_t n, bool last) {
        if (!decoder.decode(bytes, n, text, last)) {
            got.notText = true;
            return false;
        }
        return reader.feed(text);
    };
    bool going = take(source.block.data(), source.have, source.ended && !got.failed);
    // The rest through the source, which decodes UTF-16 as it reads.
    while (going && !source.ended) {
        if (readSourceBlock(source)) {
            going = take(source.block.data() + source.at, source.have - source.at, false);
        } else if (source.failed) {
            got.failed = true;
            got.error = source.error ? source.error : EIO;
        } else {
            going = take("", 0, true);
        }
    }
    return got;
}

std::string overLimitNotice(const char* path, AddressFileKind kind) {
    char limit[160];
    std::snprintf(limit, sizeof limit,
                  kind == ADDRESS_KIND_CSV
                      ? " could not be read: it holds a row longer than %zu bytes (1 MB)"
                      : " could not be read: it holds a line longer than %zu bytes (1 MB)",
                  ADDRESS_LINE_LIMIT);
    return std::string(path) + limit;
}

// What the user is told of a CSV or vCard file read whole: how it was decoded, and the rows or
// contacts skipped.
std::string readNotice(AddressFileKind kind, const char* base, bool windows1252, long skipped) {
    std::string notice;
    if (windows1252) notice = std::string(base) + kWindows1252Read;
    if (skipped > 0) {
        char line[256];
        if (kind == ADDRESS_KIND_VCARD)
            std::snprintf(line, sizeof line,
                          skipped == 1 ? "%ld contact without an address was skipped."
                                       : "%ld contacts without an address were skipped.",
                          skipped);
        else
            std::snprintf(line, sizeof line,
                          skipped == 1 ? "%ld row without an address was skipped."
                                       : "%ld rows without an address were skipped.",
                          skipped);
        notice += notice.empty() ? "" : " ";
        notice += line;
    }
    return notice;
}

} // namespace

AddressRead readAnyAddressEntries(HFILE file, const char* path, const EntrySink& add,
                                  std::string& notice) {
    notice.clear();
    if (file == HFILE_ERROR) return ADDRESSES_FAILED;
    // The kind is told from the first block, which every reader then goes on from: a stream
    // (a pipe, a FIFO) cannot be read twice.
    AddressSource source;
    openAddressSource(source, file);
    AddressFileKind kind =
        addressFileKind(path, std::string_view(source.block.data(), source.have));
    const char* base = std::strrchr(path, '/');
    base = base ? base + 1 : path;
    if (kind == ADDRESS_KIND_LINES) return readLineRecords(source, path, base, add, notice);

    std::unique_ptr<AddressTextReader> reader =
        kind == ADDRESS_KIND_CSV ? makeCsvReader(add) : makeVcardReader(add);
    StreamDecoder decoder(kind == ADDRESS_KIND_CSV);
    StreamRead got = streamInto(source, *reader, decoder);
    if (got.notText) return ADDRESSES_NOT_TEXT;
    // A refused header stops the reading at once; a header alone is known at the end.
    if (!reader->report.refusedHeader.empty()) {
        notice = refusal(path, reader->report.refusedHeader);
        return ADDRESSES_REFUSED;
    }
    if (reader->report.overLimit) {
        notice = overLimitNotice(path, kind);
        return ADDRESSES_FAILED;
    }
    if (got.failed) {
        if (got.error != EINTR) notice = readFailure(path, got.error);
        return ADDRESSES_FAILED;
    }
    reader->finish();
    const SourceReport& r = reader->report;
    if (!r.refusedHeader.empty()) {
        notice = refusal(path, r.refusedHeader);
        return ADDRESSES_REFUSED;
    }
    notice = readNotice(kind, base, decoder.readAsWindows1252(), r.skipped);
    return ADDRESSES_READ;
}
