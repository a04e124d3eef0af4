#include "support/profile.h"

#include <QFile>
#include <QTemporaryDir>

ProfileFolder::ProfileFolder() = default;
ProfileFolder::~ProfileFolder() = default;

bool ProfileFolder::fresh() {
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
