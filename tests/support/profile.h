// A profile folder of a test's own: Mardex.ini, win.ini and whatever else the test puts there.
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QTemporaryDir;

class ProfileFolder {
  public:
    ProfileFolder();
    ~ProfileFolder();

    // A new empty folder in place of the one before; false when it cannot be made.
    // MARDEX_PROFILE_DIR names it for this process; programs started by runMardex are given
    // the folder as an argument.
    bool fresh();
    QString dir() const;
    QString path(const char* name) const;

    // Writes the file name of the folder with exactly these bytes; false when it cannot.
    bool put(const char* name, const QByteArray& bytes) const;
    // Mardex.ini with the section [Mardex] holding these lines.
    bool putMardex(const QByteArray& lines) const;
    // win.ini naming device ("driver,device,port") as the default printer.
    bool putDefaultPrinter(const char* device) const;
    // The bytes of a file of the folder; empty when it does not exist.
    QByteArray contents(const char* name = "Mardex.ini") const;

  private:
    std::unique_ptr<QTemporaryDir> folder;
};
