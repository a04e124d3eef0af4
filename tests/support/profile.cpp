/*
 * Gives a test its own temporary folder of ini files and points MARDEX_PROFILE_DIR at it. startRun
 * keeps the order that matters: folder, files, reset of the run's state, then the settings loaded
 * from those files.
 */
#include "support/profile.h"

#include "labeldefs/labeldefs.h"
#include "common/state.h"
#include "shell/session.h"

#include <QFile>
#include <QTemporaryDir>

// Defined here because the header only forward-declares QTemporaryDir, and unique_ptr needs the
// complete type to delete it.
ProfileFolder::ProfileFolder() = default;
ProfileFolder::~ProfileFolder() = default;

bool ProfileFolder::fresh() {
    // Replacing the pointer destroys the previous QTemporaryDir, which removes its folder, so
    // paths taken from it go stale.
    folder = std::make_unique<QTemporaryDir>();
    qputenv("MARDEX_PROFILE_DIR", folder->path().toUtf8());
    return folder->isValid();
}

QString ProfileFolder::dir() const { return folder ? folder->path() : QString(); }

QString ProfileFolder::path(const char* name) const {
    return folder ? folder->filePath(name) : QString();
}

bool ProfileFolder::put(const char* name, const QByteArray& bytes) const {
    if (!folder || !folder->isValid()) return false;
    QFile f(path(name));
    // Writes are buffered, so the flush makes a failure to reach the disk show in the result.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

bool ProfileFolder::putMardex(const QByteArray& lines) const {
    return put("Mardex.ini", "[Mardex]\n" + lines);
}

bool ProfileFolder::putDefaultPrinter(const char* device) const {
    return put("win.ini", QByteArray("[windows]\ndevice=") + device + "\n");
}

QByteArray ProfileFolder::contents(const char* name) const {
    QFile f(path(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool ProfileFolder::startRun(const QByteArray& mardexLines, const char* printer) {
    if (!fresh() || !putMardex(mardexLines) || !putDefaultPrinter(printer)) return false;
    resetSessionState();
    loadStartupSettings();
    return true;
}

std::string ProfileFolder::key(const char* name) const {
    char v[256];
    // The buffer holds 255 characters and the terminator; a longer value comes back cut.
    GetPrivateProfileString(PROFILE_SECTION, name, "<none>", v, sizeof v, PROFILE_FILE);
    return v;
}

void usePrintTestSettings() {
    if (labelDefCount > 0) applyLabelDef(formatLabelDefLine(labelDefs[0]).c_str(), 0);
    intelligentFonting = 0;
    serialNumbering = 1;
    serialNext = 12;
    serialPrefix = "QuillSW";
    serialFillChar = "*";
    saveSerial = 0;
}
