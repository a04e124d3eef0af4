// A profile folder of a test's own: Mardex.ini, win.ini and whatever else the test puts there,
// and a new run started over it. Every fixture of the tests starts from startRun and adds what
// its area needs on top.
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <string>

// The default printers the tests name in win.ini.
inline constexpr const char* kPdfPrinter = "PDF,MARDEXPDF,FILE:";
inline constexpr const char* kRecordingPrinter = "Recorder,MARDEXREC,REC:";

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

    // A fresh folder with Mardex.ini ([Mardex] holding mardexLines) and win.ini naming printer,
    // then a new run over it: the run's state reset and the start-up settings loaded, as the
    // program starts. False when the files cannot be made.
    bool startRun(const QByteArray& mardexLines, const char* printer = kPdfPrinter);
    // A key of [Mardex] as the profile holds it now; "<none>" when it is missing.
    std::string key(const char* name) const;

  private:
    std::unique_ptr<QTemporaryDir> folder;
};

// What the print tests start from, over a started run: stored definition 0 applied (when there
// is one), intelligent fonting off, serial numbers on from 12 with prefix "QuillSW" and filler
// "*", not kept in the profile.
void usePrintTestSettings();
