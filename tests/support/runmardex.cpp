#include "support/runmardex.h"

#include <QProcess>

// Test programs are built with the path of the binary; other users of the support files run
// the one on the PATH.
#ifndef MARDEX_BINARY
#define MARDEX_BINARY "mardex"
#endif

QProcessEnvironment mardexEnvironment(const QString& profileDir, bool homeToo) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MARDEX_PROFILE_DIR", profileDir);
    if (homeToo) env.insert("HOME", profileDir);
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    return env;
}

MardexRun runMardex(const QString& profileDir, const QStringList& args, bool homeToo,
                    const QString& workDir) {
    QProcess p;
    p.setProcessEnvironment(mardexEnvironment(profileDir, homeToo));
    if (!workDir.isEmpty()) p.setWorkingDirectory(workDir);
    p.start(MARDEX_BINARY, args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}
