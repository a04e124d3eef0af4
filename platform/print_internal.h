// Inside the platform only: the printer targets behind CreateDC.
#pragma once

#include "platform/gdi_internal.h"
#include "platform/print.h"

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QString>

#include <memory>
#include <string>

// A printer that draws the document into a private spool file and delivers it only at EndDoc:
// the page bookkeeping of both printer kinds. A document without a page delivers nothing, and
// an abandoned one leaves nothing behind.
class SpoolTarget : public DcTarget {
  public:
    QPainter* beginPaint() override { return open_ && pageOpen_ ? &painter_ : nullptr; }
    bool ownsPainter() const override { return true; }
    bool isPrinter() const override { return true; }
    bool docOpen() const override { return open_; }
    int startPage() override {
        if (!open_) return SP_ERROR;
        if (pageOpen_) return 1;
        if (pages_ > 0) newPage();
        ++pages_;
        pageOpen_ = true;
        return 1;
    }
    int endPage() override {
        if (!open_ || !pageOpen_) return SP_ERROR;
        pageOpen_ = false;
        return 1;
    }
    int endDoc() override {
        if (!open_) return SP_ERROR;
        close();
        if (pages_ == 0) {
            discardSpool();
            QFile::remove(tempPath_);
            return 1;
        }
        int result = deliver();
        QFile::remove(tempPath_); // gone already when delivery renamed it
        return result;
    }
    int abortDoc() override {
        if (!open_) return SP_ERROR;
        close();
        discardSpool();
        QFile::remove(tempPath_);
        return 1;
    }

  protected:
    // Derived destructors call this: an open document is abandoned.
    void abandonIfOpen() {
        if (open_) abortDoc();
    }
    // Starts the document on device, which writes into tempPath_; false (and the spool file
    // removed) when the painter cannot begin.
    bool beginDocument(QPaintDevice* device) {
        if (!painter_.begin(device)) {
            closeDevice();
            discardSpool();
            QFile::remove(tempPath_);
            return false;
        }
        open_ = true;
        pageOpen_ = false;
        pages_ = 0;
        return true;
    }
    virtual void newPage() = 0;
    // Hands the finished spool file on; SP_ERROR when that fails.
    virtual int deliver() = 0;
    virtual void closeDevice() {}
    // Lets go of the spool file of a document that is not delivered.
    virtual void discardSpool() {}

    QString tempPath_;

  private:
    void close() {
        painter_.end();
        closeDevice();
        open_ = pageOpen_ = false;
    }

    QPainter painter_;
    bool open_ = false, pageOpen_ = false;
    int pages_ = 0;
};

std::unique_ptr<DcTarget> makePdfTarget(const DEVMODE* init);
// Null when the queue is not known to CUPS.
std::unique_ptr<DcTarget> makeCupsTarget(const char* queue, const DEVMODE* init);
std::unique_ptr<DcTarget> makeRecordTarget(const char* device, const char* port);

// The paper of a DEVMODE; none when it names no paper.
QPageSize printPageSize(const DEVMODE* init, const QPageSize& none);
// The paper of the user's locale (LC_PAPER): A4 in most of the world, Letter in the US, Canada
// and where else the locale says so.
QPageSize printLocalePaper();
// Its resolution across, or def when it names none.
int printResolution(const DEVMODE* init, int def);
// The resolution a CUPS queue prints at by default, or 0 when it names none.
int cupsQueueResolution(const char* queue);
// The reason of the last StartDoc or EndDoc that failed, as the system gave it.
void printSetError(const std::string& reason);
// Makes a file written through a private temporary name readable as the umask allows.
void printApplyUmask(const QString& path);
