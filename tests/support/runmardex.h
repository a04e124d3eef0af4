// Runs the mardex binary as a user runs it from a shell without a display.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct MardexRun {
    int status = -1; // the exit status; -1 when the program crashed or did not end
    QString out;
    QString err;
};

// The environment of such a run: the profile (and home) folder given, no display.
QProcessEnvironment mardexEnvironment(const QString& profileDir, bool homeToo);
// Runs mardex with args in that environment (working folder: workDir when given).
MardexRun runMardex(const QString& profileDir, const QStringList& args, bool homeToo = false,
                    const QString& workDir = QString());
