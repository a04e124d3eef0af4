// CUPS queues through QPrinter. The pages are rendered by Qt's CUPS engine into a private file
// with the queue's paper, drawn from the paper's corner, and handed to the queue only at EndDoc
// (lp), so an abandoned job never reaches the printer.
#include "platform/pdfjoin_internal.h"
#include "platform/print_internal.h"
#include "platform/safefile.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryFile>

#include <cups/cups.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// The resolution a queue prints at by default (its PPD's DefaultResolution, as the server
// reports it), or 0 when it names none. Drawing on the queue's own grid places every text where
// the queue's filters put it: on another grid their rounding adds up to half their dot.
int defaultQueueResolution(const QString& queue) {
    QByteArray name = queue.toUtf8();
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (!dest) return 0;
    int dpi = 0;
    if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
        ipp_attribute_t* a =
            cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution");
        if (a && ippGetValueTag(a) == IPP_TAG_RESOLUTION) {
            ipp_res_t units = IPP_RES_PER_INCH;
            int y = 0;
            int x = ippGetResolution(a, 0, &y, &units);
            if (units == IPP_RES_PER_CM) {
                x = static_cast<int>(x * 2.54 + 0.5);
                y = static_cast<int>(y * 2.54 + 0.5);
            }
            // Only a square grid a page can be drawn on is taken.
            if (x == y && x >= 72 && x <= 4800) dpi = x;
        }
        cupsFreeDestInfo(info);
    }
    cupsFreeDests(1, dest);
    return dpi;
}

class CupsTarget : public SpoolTarget {
  public:
    CupsTarget(const QString& queue, const DEVMODE* init)
        : queue_(queue), printer_(QPrinter::HighResolution) {
        printer_.setPrinterName(queue);
        // Without a paper of its own the job takes the queue's default media, not Qt's A4.
        QPageSize queueDefault = QPrinterInfo::printerInfo(queue).defaultPageSize();
        printer_.setPageSize(printPageSize(
            init, queueDefault.isValid() ? queueDefault : QPageSize(QPageSize::Letter)));
        if (init && init->dmOrientation == DMORIENT_LANDSCAPE)
            printer_.setPageOrientation(QPageLayout::Landscape);
        // The resolution the settings name, else the queue's own, else Qt's (1200 dots per
        // inch). Places are rounded once, to this grid.
        int dpi = printResolution(init, 0);
        if (dpi <= 0) dpi = defaultQueueResolution(queue);
        if (dpi > 0) printer_.setResolution(dpi);
        // The page is drawn from the paper's corner, as the queue prints it and as every sheet
        // is measured; what the queue cannot print is only reported (geometry()).
        printer_.setFullPage(true);
    }
    ~CupsTarget() override {
        abandonIfOpen();
        releaseSpool();
    }
    bool valid() const {
        return printer_.isValid() && printer_.outputFormat() == QPrinter::NativeFormat;
    }
    DeviceGeometry geometry() override {
        DeviceGeometry g;
        g.dpiX = g.dpiY = printer_.resolution();
        const QPageLayout layout = printer_.pageLayout();
        QRect paper = layout.fullRectPixels(g.dpiX);
        // The queue's imageable area: the page inside its smallest margins.
        QPageLayout printable = layout;
        printable.setMode(QPageLayout::StandardMode);
        printable.setMargins(layout.minimumMargins());
        QMargins m = printable.marginsPixels(g.dpiX);
        g.physWidth = paper.width();
        g.physHeight = paper.height();
        g.offsetX = std::max(0, m.left());
        g.offsetY = std::max(0, m.top());
        g.horzRes = std::max(0, paper.width() - g.offsetX - std::max(0, m.right()));
        g.vertRes = std::max(0, paper.height() - g.offsetY - std::max(0, m.bottom()));
        g.technology = DT_RASPRINTER;
        return g;
    }

    int startDoc(const char* docName, const char* output) override {
        if (docOpen()) return SP_ERROR;
        title_ = QString::fromUtf8(docName ? docName : "");
        toFile_ = output && *output ? QString::fromUtf8(output) : QString();
        // The spool file holds addresses: private to the user, locked while the job runs, and
        // swept by a later job when a killed one left it behind.
        std::string spool;
        spoolFd_ = jobSpoolCreate(QFile::encodeName(QDir::tempPath()).toStdString(), spool);
        if (spoolFd_ < 0) {
            printSetError("cannot make a spool file in " + QDir::tempPath().toStdString() + ": " +
                          std::strerror(errno));
            return SP_ERROR;
        }
        tempPath_ = QFile::decodeName(spool.c_str());
        // A name without the .pdf suffix keeps the queue's own engine and page layout.
        printer_.setOutputFileName(tempPath_);
        printer_.setDocName(title_);
        return beginDocument(&printer_) ? 1 : SP_ERROR;
    }

    // The joined parts handed to the queue (or to the file) as one job.
    int placeDocument(const char* docName, const char* output,
                      const PdfJoinRequest& request) override {
        if (docOpen()) return SP_ERROR;
        title_ = QString::fromUtf8(docName ? docName : "");
        toFile_ = output && *output ? QString::fromUtf8(output) : QString();
        QTemporaryFile tmp(QDir::tempPath() + "/mardex-job-XXXXXX.spool");
        tmp.setAutoRemove(false);
        if (!tmp.open()) return SP_ERROR;
        tempPath_ = tmp.fileName();
        std::string error;
        bool joined = pdfJoin(
            request,
            [&tmp](const void* d, size_t n) {
                return tmp.write(static_cast<const char*>(d), static_cast<qint64>(n)) ==
                       static_cast<qint64>(n);
            },
            error);
        joined = joined && tmp.flush();
        tmp.close();
        int result = joined ? deliver() : SP_ERROR;
        if (!joined) printSetError(error.empty() ? "cannot write the print job" : error);
        QFile::remove(tempPath_);
        return result;
    }

  protected:
    void newPage() override { printer_.newPage(); }
    int deliver() override {
        if (!toFile_.isEmpty()) {
            QFile::remove(toFile_);
            return QFile::rename(tempPath_, toFile_) ? 1 : SP_ERROR;
        }
        QProcess lp;
        QStringList args{"-d", queue_, "-t", title_};
        QString media = printer_.pageLayout().pageSize().key();
        if (!media.isEmpty())
            args << "-o"
                 << "media=" + media;
        args << tempPath_;
        lp.start("lp", args);
        if (!lp.waitForFinished(120000) || lp.exitStatus() != QProcess::NormalExit ||
            lp.exitCode() != 0)
            return SP_ERROR;
        return 1;
    }

    void discardSpool() override { releaseSpool(); }

  private:
    void releaseSpool() {
        if (spoolFd_ >= 0) ::close(spoolFd_);
        spoolFd_ = -1;
    }
    int spoolFd_ = -1;
    QString queue_;
    QPrinter printer_;
    QString title_, toFile_;
};

} // namespace

int cupsQueueResolution(const char* queue) {
    return queue && *queue ? defaultQueueResolution(QString::fromUtf8(queue)) : 0;
}

std::unique_ptr<DcTarget> makeCupsTarget(const char* queue, const DEVMODE* init) {
    if (!queue || !*queue) return nullptr;
    QString name = QString::fromUtf8(queue);
    if (!QPrinterInfo::availablePrinterNames().contains(name)) {
        printSetError("there is no such print queue (lpstat -p lists them)");
        return nullptr;
    }
    auto t = std::make_unique<CupsTarget>(name, init);
    if (!t->valid()) {
        printSetError("the print queue cannot be used");
        return nullptr;
    }
    return t;
}
