// Private-profile files over real INI text: sections and keys match without regard to case,
// blanks around keys and values are trimmed, the first of duplicate keys counts, and a write
// replaces the file atomically while keeping every other line as it was.
#include "platform/profile.h"

#include "platform/defaultprinter.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

#include <cstdlib>
#include <sys/stat.h>
#include <unordered_map>
#include <unordered_set>
#include <cstring>
#include <string>
#include <vector>

namespace {

QString profileDirectory() {
    QByteArray dir = qgetenv("MARDEX_PROFILE_DIR");
    if (!dir.isEmpty()) return QDir::cleanPath(QString::fromLocal8Bit(dir));
    QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
    if (!xdg.isEmpty()) return QDir::cleanPath(QString::fromLocal8Bit(xdg) + "/mardex");
    return QDir::cleanPath(QDir::homePath() + "/.config/mardex");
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

std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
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

// One line of the file, split into what the reader needs; raw keeps the bytes and its end.
struct Line {
    std::string raw;   // the line without its line end
    std::string ending; // "\n", "\r\n" or "" for a last line without one
    enum Kind { Other, Section, Entry } kind = Other;
    std::string name;  // section name or key, trimmed
    std::string value; // value, trimmed
};

std::vector<Line> parse(const QByteArray& data) {
    std::vector<Line> lines;
    const char* p = data.constData();
    qsizetype n = data.size(), start = 0;
    while (start < n) {
        qsizetype end = start;
        while (end < n && p[end] != '\n') ++end;
        Line l;
        qsizetype textEnd = end;
        if (end < n) {
            l.ending = "\n";
            if (textEnd > start && p[textEnd - 1] == '\r') {
                --textEnd;
                l.ending = "\r\n";
            }
        }
        l.raw.assign(p + start, static_cast<size_t>(textEnd - start));
        // A byte-order mark before the first line stays in the file but is no part of the line.
        bool bom = start == 0 && l.raw.compare(0, 3, "\xEF\xBB\xBF") == 0;
        std::string t = trim(bom ? l.raw.substr(3) : l.raw);
        if (!t.empty() && t[0] == '[') {
            size_t close = t.find(']');
            if (close != std::string::npos) {
                l.kind = Line::Section;
                l.name = trim(t.substr(1, close - 1));
            }
        } else if (!t.empty() && t[0] != ';') {
            size_t eq = t.find('=');
            if (eq != std::string::npos) {
                l.kind = Line::Entry;
                l.name = trim(t.substr(0, eq));
                l.value = trim(t.substr(eq + 1));
            }
        }
        lines.push_back(std::move(l));
        start = end + 1;
    }
    return lines;
}

std::string lower(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A parsed file with an index of its values (first section of a name, first key of a name).
// Kept while the file on disk stays the same (device, inode, size, modification time), so
// reading many keys does not parse the file again for each one.
struct Parsed {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    struct timespec modified = {};
    std::vector<Line> lines;
    std::unordered_map<std::string, std::string> values;
};

std::unordered_map<std::string, Parsed> parsedFiles;

std::string indexKey(const char* section, const char* key) {
    return lower(section) + '\n' + lower(key);
}

const Parsed* loadParsed(LPCSTR file) {
    std::string path = resolvePath(file).toStdString();
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        parsedFiles.erase(path);
        return nullptr;
    }
    auto it = parsedFiles.find(path);
    if (it != parsedFiles.end() && it->second.device == st.st_dev &&
        it->second.inode == st.st_ino && it->second.size == st.st_size &&
        it->second.modified.tv_sec == st.st_mtim.tv_sec &&
        it->second.modified.tv_nsec == st.st_mtim.tv_nsec)
        return &it->second;
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) {
        parsedFiles.erase(path);
        return nullptr;
    }
    Parsed p;
    p.device = st.st_dev;
    p.inode = st.st_ino;
    p.size = st.st_size;
    p.modified = st.st_mtim;
    p.lines = parse(f.readAll());
    std::unordered_map<std::string, bool> seenSections;
    std::string section;
    bool counting = false;
    for (const Line& l : p.lines) {
        if (l.kind == Line::Section) {
            section = lower(l.name);
            counting = seenSections.emplace(section, true).second;
        } else if (l.kind == Line::Entry && counting) {
            p.values.emplace(section + '\n' + lower(l.name), l.value);
        }
    }
    return &(parsedFiles[path] = std::move(p));
}

void forgetParsed(const QString& path) { parsedFiles.erase(path.toStdString()); }

// Index range [first, last) of the entries of the first section called name; first is -1
// when there is no such section.
void findSection(const std::vector<Line>& lines, const char* name, int& first, int& last) {
    first = -1;
    last = -1;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind != Line::Section) continue;
        if (first >= 0) {
            last = static_cast<int>(i);
            return;
        }
        if (sameName(lines[i].name, name)) first = static_cast<int>(i) + 1;
    }
    if (first >= 0) last = static_cast<int>(lines.size());
}

// Cuts to at most max bytes without splitting a UTF-8 sequence.
size_t cutLength(const char* s, size_t len, size_t max) {
    if (len <= max) return len;
    size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    // A lone continuation run with no lead byte is not UTF-8: cut at the byte count then.
    if (n == 0) return max;
    return n;
}

int copyOut(const std::string& s, LPSTR buf, int size) {
    if (!buf || size <= 0) return 0;
    size_t n = cutLength(s.data(), s.size(), static_cast<size_t>(size - 1));
    std::memcpy(buf, s.data(), n);
    buf[n] = 0;
    return static_cast<int>(n);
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

bool lookup(LPCSTR file, LPCSTR section, LPCSTR key, std::string& value) {
    const Parsed* p = loadParsed(file);
    if (!p) return false;
    auto it = p->values.find(indexKey(section, key));
    if (it == p->values.end()) return false;
    value = it->second;
    return true;
}

int readString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, int size, LPCSTR file) {
    if (!buf || size <= 0) return 0;
    if (section && key) {
        std::string value;
        if (lookup(file, section, key, value)) return copyOut(value, buf, size);
        return copyOut(def ? def : "", buf, size);
    }
    const Parsed* p = loadParsed(file);
    std::vector<std::string> names;
    if (!section) {
        if (p)
            for (const Line& l : p->lines)
                if (l.kind == Line::Section) names.push_back(l.name);
        return copyList(names, buf, size);
    }
    if (p) {
        int first, last;
        findSection(p->lines, section, first, last);
        std::unordered_set<std::string> seen;
        for (int i = first; first >= 0 && i < last; ++i) {
            const Line& l = p->lines[static_cast<size_t>(i)];
            if (l.kind == Line::Entry && seen.insert(lower(l.name)).second) names.push_back(l.name);
        }
    }
    if (names.empty()) return copyOut(def ? def : "", buf, size);
    return copyList(names, buf, size);
}

bool writeLines(const QString& path, const std::vector<Line>& lines) {
    forgetParsed(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    QByteArray data;
    for (const Line& l : lines) {
        data.append(l.raw.data(), static_cast<qsizetype>(l.raw.size()));
        data.append(l.ending.data(), static_cast<qsizetype>(l.ending.size()));
    }
    if (out.write(data) != data.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

std::string dominantEnding(const std::vector<Line>& lines) {
    int crlf = 0, lf = 0;
    for (const Line& l : lines) {
        if (l.ending == "\r\n") ++crlf;
        if (l.ending == "\n") ++lf;
    }
    return crlf > lf ? "\r\n" : "\n";
}

Line makeLine(std::string raw, const std::string& ending) {
    Line l;
    l.raw = std::move(raw);
    l.ending = ending;
    return l;
}

BOOL writeString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
    if (!section) return FALSE;
    QString path = resolvePath(file);
    std::vector<Line> lines;
    if (QFileInfo::exists(path)) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return FALSE;
        lines = parse(f.readAll());
    }
    std::string eol = dominantEnding(lines);
    if (!lines.empty() && lines.back().ending.empty()) lines.back().ending = eol;
    int first, last;
    findSection(lines, section, first, last);
    if (!key) {
        if (first < 0) return TRUE;
        lines.erase(lines.begin() + (first - 1), lines.begin() + last);
        return writeLines(path, lines) ? TRUE : FALSE;
    }
    // Values are one line: a line end inside one would make a key of its own.
    std::string v;
    if (value)
        for (const char* c = value; *c; ++c) v += (*c == '\r' || *c == '\n') ? ' ' : *c;
    if (first < 0) {
        if (!value) return TRUE;
        lines.push_back(makeLine(std::string("[") + section + "]", eol));
        lines.push_back(makeLine(std::string(key) + "=" + v, eol));
        return writeLines(path, lines) ? TRUE : FALSE;
    }
    for (int i = first; i < last; ++i) {
        Line& l = lines[static_cast<size_t>(i)];
        if (l.kind == Line::Entry && sameName(l.name, key)) {
            if (!value)
                lines.erase(lines.begin() + i);
            else
                l.raw = std::string(key) + "=" + v;
            return writeLines(path, lines) ? TRUE : FALSE;
        }
    }
    if (!value) return TRUE;
    // A new key goes after the section's last entry, before blank lines that end it.
    int at = last;
    while (at > first && lines[static_cast<size_t>(at - 1)].kind == Line::Other &&
           trim(lines[static_cast<size_t>(at - 1)].raw).empty())
        --at;
    lines.insert(lines.begin() + at, makeLine(std::string(key) + "=" + v, eol));
    return writeLines(path, lines) ? TRUE : FALSE;
}

} // namespace

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, int size,
                            LPCSTR file) {
    return readString(section, key, def, buf, size, file);
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int def, LPCSTR file) {
    std::string value;
    if (!section || !key || !lookup(file, section, key, value)) return static_cast<UINT>(def);
    return static_cast<UINT>(std::atoi(value.c_str()));
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
    return writeString(section, key, value, file);
}

int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, int size) {
    std::string value;
    if (section && key && !lookup("win.ini", section, key, value) &&
        sameName(section, "windows") && sameName(key, "device")) {
        if (platformDefaultDeviceEntry(value)) return copyOut(value, buf, size);
    }
    return readString(section, key, def, buf, size, "win.ini");
}

BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
    return writeString(section, key, value, "win.ini");
}

int GetProfileDirectory(LPSTR buf, int size) {
    return copyOut(profileDirectory().toStdString(), buf, size);
}

int GetPrivateProfilePath(LPCSTR file, LPSTR buf, int size) {
    return copyOut(resolvePath(file).toStdString(), buf, size);
}
