// CUPS queues through QPrinter. The pages are rendered by Qt's CUPS engine into a private file
// with the queue's page layout and handed to the queue only at EndDoc (lp), so an abandoned job
// never reaches the printer.
#include "platform/print_internal.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryFile>

namespace {

class CupsTarget : public DcTarget {
public:
    CupsTarget(const QString& queue, const DEVMODE* init)
        : queue_(queue), printer_(QPrinter::HighResolution) {
        printer_.setPrinterName(queue);
        if (init) {
            printer_.setPageSize(printPageSize(init));
            if (init->dmOrientation == DMORIENT_LANDSCAPE)
                printer_.setPageOrientation(QPageLayout::Landscape);
            int dpi = printResolution(init, 0);
            if (dpi > 0) printer_.setResolution(dpi);
        }
        printer_.setFullPage(false);
    }
    ~CupsTarget() override {
        if (open_) abortDoc();
    }
    bool valid() const { return printer_.isValid() && printer_.outputFormat() == QPrinter::NativeFormat; }
    QPainter* beginPaint() override { return open_ && pageOpen_ ? &painter_ : nullptr; }
    bool ownsPainter() const override { return true; }
    bool isPrinter() const override { return true; }
    bool docOpen() const override { return open_; }
    DeviceGeometry geometry() override {
        DeviceGeometry g;
        g.dpiX = g.dpiY = printer_.resolution();
        QRect page = printer_.pageLayout().paintRectPixels(g.dpiX);
        QRect paper = printer_.pageLayout().fullRectPixels(g.dpiX);
        g.horzRes = page.width();
        g.vertRes = page.height();
        g.physWidth = paper.width();
        g.physHeight = paper.height();
        g.offsetX = page.left() - paper.left();
        g.offsetY = page.top() - paper.top();
        g.technology = DT_RASPRINTER;
        return g;
    }

    int startDoc(const char* docName, const char* output) override {
        if (open_) return SP_ERROR;
        title_ = QString::fromUtf8(docName ? docName : "");
        toFile_ = output && *output ? QString::fromUtf8(output) : QString();
        QTemporaryFile tmp(QDir::tempPath() + "/mardex-job-XXXXXX.spool");
        tmp.setAutoRemove(false);
        if (!tmp.open()) return SP_ERROR;
        tempPath_ = tmp.fileName();
        tmp.close();
        // A name without the .pdf suffix keeps the queue's own engine and page layout.
        printer_.setOutputFileName(tempPath_);
        printer_.setDocName(title_);
        if (!painter_.begin(&printer_)) {
            QFile::remove(tempPath_);
            return SP_ERROR;
        }
        open_ = true;
        pages_ = 0;
        return 1;
    }
    int startPage() override {
        if (!open_) return SP_ERROR;
        if (pageOpen_) return 1;
        if (pages_ > 0) printer_.newPage();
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
            QFile::remove(tempPath_);
            return 1;
        }
        int result = 1;
        if (!toFile_.isEmpty()) {
            QFile::remove(toFile_);
            if (!QFile::rename(tempPath_, toFile_)) result = SP_ERROR;
        } else {
            QProcess lp;
            QStringList args{"-d", queue_, "-t", title_};
            QString media = printer_.pageLayout().pageSize().key();
            if (!media.isEmpty()) args << "-o" << "media=" + media;
            args << tempPath_;
            lp.start("lp", args);
            if (!lp.waitForFinished(120000) || lp.exitStatus() != QProcess::NormalExit ||
                lp.exitCode() != 0)
                result = SP_ERROR;
        }
        QFile::remove(tempPath_);
        return result;
    }
    int abortDoc() override {
        if (!open_) return SP_ERROR;
        close();
        QFile::remove(tempPath_);
        return 1;
    }

private:
    void close() {
        painter_.end();
        open_ = pageOpen_ = false;
    }

    QString queue_;
    QPrinter printer_;
    QPainter painter_;
    QString title_, tempPath_, toFile_;
    bool open_ = false, pageOpen_ = false;
    int pages_ = 0;
};

} // namespace

std::unique_ptr<DcTarget> makeCupsTarget(const char* queue, const DEVMODE* init) {
    if (!queue || !*queue) return nullptr;
    QString name = QString::fromUtf8(queue);
    if (!QPrinterInfo::availablePrinterNames().contains(name)) return nullptr;
    auto t = std::make_unique<CupsTarget>(name, init);
    if (!t->valid()) return nullptr;
    return t;
}
