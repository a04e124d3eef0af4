// Private-profile files over real INI text: sections and keys match without regard to case,
// blanks around keys and values are trimmed, the first of duplicate keys counts, and a write
// replaces the file atomically while keeping every other line as it was.
#include "platform/profile.h"

#include "platform/defaultprinter.h"
#include "platform/print.h"
#include "platform/profilelock.h"
#include "platform/safefile.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

QString profileDirectory() {
    QByteArray dir = qgetenv("MARDEX_PROFILE_DIR");
    if (!dir.isEmpty()) return QDir::cleanPath(QString::fromLocal8Bit(dir));
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the XDG rules say.
    QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
    if (xdg.startsWith('/')) return QDir::cleanPath(QString::fromLocal8Bit(xdg) + "/mardex");
    return QDir::cleanPath(QDir::homePath() + "/.config/mardex");
}

// Whether the profile folder can be trusted: every link on the way to it belongs to the user
// or to root, and the folder itself (when it exists) is a folder of the user's or root's.
// Otherwise another user could make this one read their settings and write the profile
// into their folder. why gets the reason when it cannot.
bool folderTrusted(const std::string& folder, std::string& why) {
    std::string pending = folder;
    if (pending.empty() || pending[0] != '/') {
        char cwd[4096];
        if (!::getcwd(cwd, sizeof cwd)) {
            why = std::strerror(errno);
            return false;
        }
        pending = std::string(cwd) + "/" + pending;
    }
    const uid_t me = ::geteuid();
    std::string resolved; // the path walked so far, free of links ("" is /)
    int hops = 0;
    size_t pos = 0;
    while (pos < pending.size()) {
        size_t slash = pending.find('/', pos);
        if (slash == std::string::npos) slash = pending.size();
        std::string part = pending.substr(pos, slash - pos);
        pos = slash + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            resolved.erase(resolved.empty() ? 0 : resolved.rfind('/'));
            continue;
        }
        std::string at = resolved + "/" + part;
        struct stat st;
        if (::lstat(at.c_str(), &st) != 0) {
            if (errno == ENOENT) return true; // made by this user when first written
            why = at + ": " + std::strerror(errno);
            return false;
        }
        if (S_ISLNK(st.st_mode)) {
            if (st.st_uid != me && st.st_uid != 0) {
                why = "the profile folder's path goes through " + at +
                      ", a link that belongs to another user";
                return false;
            }
            if (++hops > 40) {
                why = at + ": " + std::strerror(ELOOP);
                return false;
            }
            std::string to(4096, '\0');
            ssize_t n = ::readlink(at.c_str(), to.data(), to.size());
            if (n <= 0 || static_cast<size_t>(n) >= to.size()) {
                why = at + ": the link cannot be read";
                return false;
            }
            to.resize(static_cast<size_t>(n));
            if (to[0] == '/') resolved.clear();
            pending = to + "/" + (pos < pending.size() ? pending.substr(pos) : std::string());
            pos = 0;
            continue;
        }
        resolved = at;
    }
    struct stat st;
    if (::stat(resolved.empty() ? "/" : resolved.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) {
            why = "the profile folder " + folder + " is not a folder";
            return false;
        }
        if (st.st_uid != me && st.st_uid != 0) {
            why = "the profile folder " + folder + " belongs to another user";
            return false;
        }
    }
    return true;
}

// The profile folder's check, for a file named without a folder (which lives in it).
bool profileFolderUsable(LPCSTR file, std::string& why) {
    if (file && file[0] == '/') return true;
    return folderTrusted(profileDirectory().toStdString(), why);
}

// A bare name lives in the profile directory; an existing file whose name differs only in
// case is the same file.
QString resolvePath(LPCSTR file) {
    QString name = QString::fromLocal8Bit(file ? file : "");
    QFileInfo given(name);
    if (given.isAbsolute()) return given.absoluteFilePath();
    QString dir = profileDirectory();
    QString exact = QDir(QDir(dir).absolutePath()).absoluteFilePath(name);
    if (QFileInfo::exists(exact)) return exact;
    QDir d(dir);
    const QStringList entries = d.entryList(QDir::Files | QDir::Hidden);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0) return QDir(dir).absoluteFilePath(e);
    return QDir(QDir(dir).absolutePath()).absoluteFilePath(name);
}

bool sameName(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x < 0x80) x = static_cast<unsigned char>(std::tolower(x));
        if (y < 0x80) y = static_cast<unsigned char>(std::tolower(y));
        if (x != y) return false;
    }
    return true;
}

// One line of the file, as offsets into the file's bytes: the reader keeps the bytes once and
// no copy of any line, so a large profile costs little more memory than its size.
struct LineInfo {
    size_t start = 0;  // first byte of the line
    size_t rawEnd = 0; // end of its text, before the line end
    size_t next = 0;   // first byte of the next line (the file's size for the last one)
    enum Kind { Other, Section, Entry } kind = Other;
    bool blank = false;
    bool crlf = false, lf = false;       // which line end it has, if any
    size_t nameStart = 0, nameLen = 0;   // section name or key, trimmed
    size_t valueStart = 0, valueLen = 0; // value, trimmed
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The line that starts at pos (pos below n).
LineInfo scanLine(const char* p, size_t n, size_t pos) {
    LineInfo l;
    l.start = pos;
    const char* nl = static_cast<const char*>(std::memchr(p + pos, '\n', n - pos));
    size_t end = nl ? static_cast<size_t>(nl - p) : n;
    l.next = nl ? end + 1 : n;
    size_t textEnd = end;
    if (nl) {
        if (textEnd > pos && p[textEnd - 1] == '\r') {
            --textEnd;
            l.crlf = true;
        } else {
            l.lf = true;
        }
    }
    l.rawEnd = textEnd;
    size_t b = pos, e = textEnd;
    // A byte-order mark before the first line stays in the file but is no part of the line.
    if (pos == 0 && e >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) b = 3;
    while (b < e && isBlank(p[b]))
        ++b;
    while (e > b && isBlank(p[e - 1]))
        --e;
    l.blank = b == e;
    auto span = [&](size_t from, size_t to, size_t& s, size_t& len) {
        while (from < to && isBlank(p[from]))
            ++from;
        while (to > from && isBlank(p[to - 1]))
            --to;
        s = from;
        len = to - from;
    };
    if (b < e && p[b] == '[') {
        const char* close = static_cast<const char*>(std::memchr(p + b, ']', e - b));
        if (close) {
            l.kind = LineInfo::Section;
            span(b + 1, static_cast<size_t>(close - p), l.nameStart, l.nameLen);
        }
    } else if (b < e && p[b] != ';') {
        const char* eq = static_cast<const char*>(std::memchr(p + b, '=', e - b));
        if (eq) {
            l.kind = LineInfo::Entry;
            size_t at = static_cast<size_t>(eq - p);
            span(b, at, l.nameStart, l.nameLen);
            span(at + 1, e, l.valueStart, l.valueLen);
        }
    }
    return l;
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameSpan(const char* a, size_t len, const char* b) {
    if (std::strlen(b) != len) return false;
    for (size_t i = 0; i < len; ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

// FNV-1a over section and key without regard to case.
uint64_t nameHash(const char* section, size_t sectionLen, const char* key, size_t keyLen) {
    uint64_t h = 1469598103934665603ull;
    auto add = [&](char c) {
        h ^= static_cast<unsigned char>(lowerAscii(c));
        h *= 1099511628211ull;
    };
    for (size_t i = 0; i < sectionLen; ++i)
        add(section[i]);
    add('\n');
    for (size_t i = 0; i < keyLen; ++i)
        add(key[i]);
    return h;
}

// Each index entry packs the top 24 bits of a name hash above the 40-bit offset of the line.
constexpr int kOffsetBits = 40;
constexpr uint64_t kOffsetMask = (1ull << kOffsetBits) - 1;

struct SectionInfo {
    size_t nameStart = 0, nameLen = 0;
    size_t headerStart = 0, bodyStart = 0, bodyEnd = 0;
    bool firstOfName = false;
};

// A file read once, with a compact index of the entries of the first section of each name.
// Kept while the file on disk stays the same (device, inode, size, modification time), so
// reading many keys does not read the file again for each one.
struct Parsed {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    struct timespec modified = {};
    std::string data;
    std::vector<SectionInfo> sections;
    std::vector<uint64_t> index; // sorted
};

std::unordered_map<std::string, Parsed> parsedFiles;

bool readWhole(int fd, size_t size, std::string& data) {
    data.resize(size);
    size_t got = 0;
    while (got < size) {
        ssize_t n = ::read(fd, data.data() + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    data.resize(got);
    return true;
}

void buildIndex(Parsed& p) {
    const char* d = p.data.data();
    const size_t n = p.data.size();
    std::unordered_set<std::string> seenSections;
    size_t pos = 0;
    int current = -1;
    while (pos < n) {
        LineInfo l = scanLine(d, n, pos);
        if (l.kind == LineInfo::Section) {
            if (current >= 0) p.sections[static_cast<size_t>(current)].bodyEnd = l.start;
            SectionInfo s;
            s.nameStart = l.nameStart;
            s.nameLen = l.nameLen;
            s.headerStart = l.start;
            s.bodyStart = l.next;
            std::string lowered(d + l.nameStart, l.nameLen);
            for (char& c : lowered)
                c = lowerAscii(c);
            s.firstOfName = seenSections.insert(lowered).second;
            p.sections.push_back(s);
            current = static_cast<int>(p.sections.size()) - 1;
        } else if (l.kind == LineInfo::Entry && current >= 0 &&
                   p.sections[static_cast<size_t>(current)].firstOfName) {
            const SectionInfo& s = p.sections[static_cast<size_t>(current)];
            uint64_t h = nameHash(d + s.nameStart, s.nameLen, d + l.nameStart, l.nameLen);
            p.index.push_back((h >> kOffsetBits << kOffsetBits) | (l.start & kOffsetMask));
        }
        pos = l.next;
    }
    if (current >= 0) p.sections[static_cast<size_t>(current)].bodyEnd = n;
    std::sort(p.index.begin(), p.index.end());
    p.index.shrink_to_fit();
}

const Parsed* loadPath(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0) ::close(fd);
        parsedFiles.erase(path);
        return nullptr;
    }
    auto it = parsedFiles.find(path);
    if (it != parsedFiles.end() && it->second.device == st.st_dev &&
        it->second.inode == st.st_ino && it->second.size == st.st_size &&
        it->second.modified.tv_sec == st.st_mtim.tv_sec &&
        it->second.modified.tv_nsec == st.st_mtim.tv_nsec) {
        ::close(fd);
        return &it->second;
    }
    // The old copy goes before the new one is read, so two never live at once.
    parsedFiles.erase(path);
    Parsed& p = parsedFiles[path];
    p.device = st.st_dev;
    p.inode = st.st_ino;
    p.size = st.st_size;
    p.modified = st.st_mtim;
    readWhole(fd, static_cast<size_t>(st.st_size), p.data);
    ::close(fd);
    buildIndex(p);
    return &p;
}

// A profile in a folder that cannot be trusted is not read: its settings are the defaults.
const Parsed* loadParsed(LPCSTR file) {
    std::string why;
    if (!profileFolderUsable(file, why)) return nullptr;
    return loadPath(resolvePath(file).toStdString());
}

void forgetParsed(const std::string& path) { parsedFiles.erase(path); }

// The first section called name, or null.
const SectionInfo* findSection(const Parsed& p, const char* name) {
    for (const SectionInfo& s : p.sections)
        if (sameSpan(p.data.data() + s.nameStart, s.nameLen, name)) return &s;
    return nullptr;
}

// Cuts to at most max bytes without splitting a UTF-8 sequence.
size_t cutLength(const char* s, size_t len, size_t max) {
    if (len <= max) return len;
    size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    // A lone continuation run with no lead byte is not UTF-8: cut at the byte count then.
    if (n == 0) return max;
    return n;
}

int copyOut(const char* s, size_t len, LPSTR buf, int size) {
    if (!buf || size <= 0) return 0;
    size_t n = cutLength(s, len, static_cast<size_t>(size - 1));
    std::memcpy(buf, s, n);
    buf[n] = 0;
    return static_cast<int>(n);
}

int copyOut(const std::string& s, LPSTR buf, int size) {
    return copyOut(s.data(), s.size(), buf, size);
}

// A list of names, each ended by a zero, the whole ended by a second zero; a name that does
// not fit whole is cut and the list still ends with two zeros.
int copyList(const std::vector<std::string>& names, LPSTR buf, int size) {
    if (!buf || size <= 0) return 0;
    if (size == 1) {
        buf[0] = 0;
        return 0;
    }
    int pos = 0;
    for (const std::string& name : names) {
        int room = size - 1 - pos; // keep one byte for the final zero
        if (room <= 0) break;
        int n = static_cast<int>(name.size());
        if (n + 1 > room) n = room - 1;
        if (n < 0) n = 0;
        std::memcpy(buf + pos, name.data(), static_cast<size_t>(n));
        pos += n;
        buf[pos++] = 0;
        if (n < static_cast<int>(name.size())) break;
    }
    buf[pos] = 0;
    return pos;
}

// The value of key in the first section called section, as a span of the file's bytes.
bool lookup(LPCSTR file, LPCSTR section, LPCSTR key, const char*& value, size_t& len) {
    const Parsed* p = loadParsed(file);
    if (!p) return false;
    const char* d = p->data.data();
    uint64_t h = nameHash(section, std::strlen(section), key, std::strlen(key)) >> kOffsetBits;
    auto it = std::lower_bound(p->index.begin(), p->index.end(), h << kOffsetBits);
    for (; it != p->index.end() && (*it >> kOffsetBits) == h; ++it) {
        size_t at = static_cast<size_t>(*it & kOffsetMask);
        LineInfo l = scanLine(d, p->data.size(), at);
        if (!sameSpan(d + l.nameStart, l.nameLen, key)) continue;
        auto s = std::upper_bound(p->sections.begin(), p->sections.end(), at,
                                  [](size_t v, const SectionInfo& x) { return v < x.bodyStart; });
        if (s == p->sections.begin()) continue;
        --s;
        if (!sameSpan(d + s->nameStart, s->nameLen, section)) continue;
        value = d + l.valueStart;
        len = l.valueLen;
        return true;
    }
    return false;
}

int readString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, int size, LPCSTR file) {
    if (!buf || size <= 0) return 0;
    if (section && key) {
        const char* value = nullptr;
        size_t len = 0;
        if (lookup(file, section, key, value, len)) return copyOut(value, len, buf, size);
        return copyOut(def ? def : "", def ? std::strlen(def) : 0, buf, size);
    }
    const Parsed* p = loadParsed(file);
    std::vector<std::string> names;
    size_t listed = 0; // the list stops once the buffer is full
    if (!section) {
        if (p)
            for (const SectionInfo& s : p->sections) {
                if (listed >= static_cast<size_t>(size)) break;
                names.emplace_back(p->data.data() + s.nameStart, s.nameLen);
                listed += s.nameLen + 1;
            }
        return copyList(names, buf, size);
    }
    if (p) {
        if (const SectionInfo* s = findSection(*p, section)) {
            const char* d = p->data.data();
            std::unordered_set<std::string> seen;
            for (size_t pos = s->bodyStart;
                 pos < s->bodyEnd && listed < static_cast<size_t>(size);) {
                LineInfo l = scanLine(d, p->data.size(), pos);
                pos = l.next;
                if (l.kind != LineInfo::Entry) continue;
                std::string lowered(d + l.nameStart, l.nameLen);
                for (char& c : lowered)
                    c = lowerAscii(c);
                if (!seen.insert(lowered).second) continue;
                names.emplace_back(d + l.nameStart, l.nameLen);
                listed += l.nameLen + 1;
            }
        }
    }
    if (names.empty()) return copyOut(def ? def : "", def ? std::strlen(def) : 0, buf, size);
    return copyList(names, buf, size);
}

// ---- writing ------------------------------------------------------------------------------

int writeFailures = 0;
std::string lastWriteError;

BOOL writeFailed(const std::string& path, const std::string& reason) {
    ++writeFailures;
    lastWriteError = path + ": " + reason;
    return FALSE;
}

// One change of a write: a key with its new value, or without one to remove it.
struct Edit {
    std::string key;
    bool remove = false;
    std::string value;
};

// A piece of the new file: remove bytes [pos, pos + length) of the old one and put text there.
struct Splice {
    size_t pos = 0;
    size_t length = 0;
    std::string text;
};

// Holds the profile folder's lock for one write, unless the caller already holds it.
// A lock that cannot be taken fails the write: without it, two jobs could both read the same
// value and both write theirs.
struct WriteLock {
    int token = -1;
    int error = 0; // errno of the failed lock, 0 when it is held
    WriteLock() {
        if (ProfileLockHeld()) return;
        token = AcquireProfileLock();
        if (token < 0) error = errno ? errno : EIO;
    }
    ~WriteLock() { ReleaseProfileLock(token); }
};

// Applies edits (or, with removeSection, the removal of the section) to the first section
// called section, in one replacement of the file. Every other line stays byte for byte.
BOOL writeKeys(LPCSTR section, std::vector<Edit> edits, bool removeSection, LPCSTR file) {
    if (!section) return FALSE;
    WriteLock lock;
    const std::string path = resolvePath(file).toStdString();
    std::string untrusted;
    if (!profileFolderUsable(file, untrusted))
        return writeFailed(path, untrusted + "; nothing was written");
    if (lock.error)
        return writeFailed(path, std::string("the profile folder's lock mardex.ini.lock cannot be "
                                             "taken: ") +
                                     std::strerror(lock.error));
    std::string target, why;
    struct stat st;
    SafeTargetKind kind = SAFE_TARGET_NEW;
    if (!safeFileTarget(path, false, target, st, kind, why)) return writeFailed(path, why);
    const bool exists = kind == SAFE_TARGET_FILE;

    static const Parsed empty;
    const Parsed* p = &empty;
    if (exists) {
        p = loadPath(target);
        if (!p) return writeFailed(path, std::strerror(errno ? errno : EIO));
    }
    const char* d = p->data.data();
    const size_t n = p->data.size();

    // Later edits of a key win over earlier ones.
    for (size_t i = 0; i < edits.size(); ++i)
        for (size_t j = i + 1; j < edits.size(); ++j)
            if (sameSpan(edits[i].key.data(), edits[i].key.size(), edits[j].key.c_str())) {
                edits.erase(edits.begin() + static_cast<std::ptrdiff_t>(i--));
                break;
            }

    // One pass: the section, the lines of the edited keys, the line ends in use.
    const SectionInfo* s = findSection(*p, section);
    int crlf = 0, lf = 0;
    std::vector<LineInfo> found(edits.size());
    std::vector<bool> have(edits.size(), false);
    size_t insertAt = s ? s->bodyStart : n;
    for (size_t pos = 0; pos < n;) {
        LineInfo l = scanLine(d, n, pos);
        crlf += l.crlf;
        lf += l.lf;
        if (s && pos >= s->bodyStart && pos < s->bodyEnd) {
            if (!(l.kind == LineInfo::Other && l.blank)) insertAt = l.next;
            if (l.kind == LineInfo::Entry)
                for (size_t i = 0; i < edits.size(); ++i)
                    if (!have[i] && sameSpan(d + l.nameStart, l.nameLen, edits[i].key.c_str())) {
                        found[i] = l;
                        have[i] = true;
                    }
        }
        pos = l.next;
    }
    const std::string eol = crlf > lf ? "\r\n" : "\n";

    std::vector<Splice> splices;
    if (removeSection) {
        if (!s) return TRUE;
        splices.push_back({s->headerStart, s->bodyEnd - s->headerStart, {}});
    } else {
        std::string added;
        for (size_t i = 0; i < edits.size(); ++i) {
            const Edit& e = edits[i];
            if (have[i] && e.remove)
                splices.push_back({found[i].start, found[i].next - found[i].start, {}});
            else if (have[i])
                splices.push_back(
                    {found[i].start, found[i].rawEnd - found[i].start, e.key + "=" + e.value});
            else if (!e.remove)
                added += e.key + "=" + e.value + eol;
        }
        if (!added.empty()) {
            if (!s) added = std::string("[") + section + "]" + eol + added;
            splices.push_back({s ? insertAt : n, 0, added});
        }
    }
    if (splices.empty()) return TRUE;
    // A last line without a line end gets one, unless it is the line removed.
    if (n > 0 && d[n - 1] != '\n') {
        bool lastRemoved = false;
        for (const Splice& sp : splices)
            if (sp.text.empty() && sp.pos + sp.length == n) lastRemoved = true;
        // A CR that ends the file stays part of its line: a LF alone after it would make the
        // two one line end.
        if (!lastRemoved)
            splices.insert(splices.begin(), Splice{n, 0, d[n - 1] == '\r' ? "\r\n" : eol});
    }
    std::stable_sort(splices.begin(), splices.end(),
                     [](const Splice& a, const Splice& b) { return a.pos < b.pos; });

    if (!exists) QDir().mkpath(QFileInfo(QString::fromStdString(target)).absolutePath());
    SafeFile out;
    if (!safeFileOpen(out, target, exists ? &st : nullptr))
        return writeFailed(path, std::strerror(out.error));
    size_t from = 0;
    for (const Splice& sp : splices) {
        safeFileWrite(out, d + from, sp.pos - from);
        safeFileWrite(out, sp.text.data(), sp.text.size());
        from = sp.pos + sp.length;
    }
    safeFileWrite(out, d + from, n - from);
    bool ok = safeFileCommit(out);
    forgetParsed(target);
    forgetParsed(path);
    if (!ok) return writeFailed(path, std::strerror(out.error));
    return TRUE;
}

// Values are one line: a line end inside one would make a key of its own.
std::string oneLine(const char* value) {
    std::string v;
    for (const char* c = value; *c; ++c)
        v += (*c == '\r' || *c == '\n') ? ' ' : *c;
    return v;
}

BOOL writeString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
    if (!section) return FALSE;
    if (!key) return writeKeys(section, {}, true, file);
    Edit e;
    e.key = key;
    e.remove = value == nullptr;
    if (value) e.value = oneLine(value);
    return writeKeys(section, {e}, false, file);
}

} // namespace

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, int size,
                            LPCSTR file) {
    return readString(section, key, def, buf, size, file);
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int def, LPCSTR file) {
    const char* value = nullptr;
    size_t len = 0;
    if (!section || !key || !lookup(file, section, key, value, len)) return static_cast<UINT>(def);
    return static_cast<UINT>(std::atoi(std::string(value, len).c_str()));
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
    return writeString(section, key, value, file);
}

BOOL WritePrivateProfileStrings(LPCSTR section, const LPCSTR* keys, const LPCSTR* values, int count,
                                LPCSTR file) {
    if (!section || count < 0 || (count > 0 && (!keys || !values))) return FALSE;
    std::vector<Edit> edits;
    for (int i = 0; i < count; ++i) {
        if (!keys[i]) return FALSE;
        Edit e;
        e.key = keys[i];
        e.remove = values[i] == nullptr;
        if (values[i]) e.value = oneLine(values[i]);
        edits.push_back(std::move(e));
    }
    if (edits.empty()) return TRUE;
    return writeKeys(section, std::move(edits), false, file);
}

int GetProfileWriteError(LPSTR buf, int size) {
    copyOut(lastWriteError, buf, size);
    return writeFailures;
}

int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, int size) {
    std::string value;
    const char* found = nullptr;
    size_t len = 0;
    if (section && key && !lookup("win.ini", section, key, found, len) &&
        sameName(section, "windows") && sameName(key, "device")) {
        if (platformDefaultDeviceEntry(value)) return copyOut(value, buf, size);
    }
    return readString(section, key, def, buf, size, "win.ini");
}

BOOL PrintHaveDefaultPrinter() {
    const char* found = nullptr;
    size_t len = 0;
    if (lookup("win.ini", "windows", "device", found, len) && len > 0) return TRUE;
    return platformHasDefaultQueue() ? TRUE : FALSE;
}

BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
    return writeString(section, key, value, "win.ini");
}

int GetProfileDirectory(LPSTR buf, int size) {
    return copyOut(profileDirectory().toStdString(), buf, size);
}

int ProfileFolderTrusted(LPSTR why, int size) {
    std::string reason;
    bool ok = folderTrusted(profileDirectory().toStdString(), reason);
    copyOut(reason, why, size);
    return ok ? 1 : 0;
}

int GetPrivateProfilePath(LPCSTR file, LPSTR buf, int size) {
    return copyOut(resolvePath(file).toStdString(), buf, size);
}
