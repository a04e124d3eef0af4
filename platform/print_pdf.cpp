// The built-in PDF printer: 300 dots per inch unless its settings say otherwise, the whole page
// printable. The document is written under a temporary name beside the output file and takes
// the file's name only at EndDoc, so an abandoned job leaves no partial PDF behind.
#include "platform/print_internal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>

#include <cstdio>

namespace {

class PdfTarget : public DcTarget {
public:
    explicit PdfTarget(const DEVMODE* init)
        : dpi_(printResolution(init, 300)), size_(printPageSize(init)) {
        if (init) devmode_ = *init;
        hasDevmode_ = init != nullptr;
    }
    ~PdfTarget() override {
        if (open_) abortDoc();
    }
    QPainter* beginPaint() override { return open_ && pageOpen_ ? &painter_ : nullptr; }
    bool ownsPainter() const override { return true; }
    bool isPrinter() const override { return true; }
    DeviceGeometry geometry() override {
        DeviceGeometry g;
        g.dpiX = g.dpiY = dpi_;
        QSizeF in = size_.size(QPageSize::Inch);
        g.horzRes = g.physWidth = static_cast<int>(in.width() * dpi_ + 0.5);
        g.vertRes = g.physHeight = static_cast<int>(in.height() * dpi_ + 0.5);
        g.technology = DT_RASPRINTER;
        return g;
    }
    bool docOpen() const override { return open_; }

    int startDoc(const char* docName, const char* output) override {
        if (open_) return SP_ERROR;
        char path[1024];
        if (output && *output)
            std::snprintf(path, sizeof path, "%s", output);
        else
            PrintPdfOutputPath(hasDevmode_ ? &devmode_ : nullptr, docName, path, sizeof path);
        finalPath_ = QString::fromUtf8(path);
        QFileInfo fi(finalPath_);
        if (fi.fileName().isEmpty() || fi.isDir()) return SP_ERROR;
        QTemporaryFile tmp(fi.absolutePath() + "/." + fi.fileName() + ".XXXXXX.part");
        tmp.setAutoRemove(false);
        if (!tmp.open()) return SP_ERROR;
        tempPath_ = tmp.fileName();
        tmp.close();
        writer_ = std::make_unique<QPdfWriter>(tempPath_);
        writer_->setResolution(dpi_);
        writer_->setPageSize(size_);
        writer_->setPageMargins(QMarginsF(0, 0, 0, 0));
        writer_->setTitle(QString::fromUtf8(docName ? docName : ""));
        writer_->setCreator("Mardex");
        if (!painter_.begin(writer_.get())) {
            writer_.reset();
            QFile::remove(tempPath_);
            return SP_ERROR;
        }
        open_ = true;
        pageOpen_ = false;
        pages_ = 0;
        return 1;
    }
    int startPage() override {
        if (!open_) return SP_ERROR;
        if (pageOpen_) return 1;
        if (pages_ > 0) writer_->newPage();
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
        // A document without a page has nothing to deliver.
        if (pages_ == 0) {
            QFile::remove(tempPath_);
            return 1;
        }
        printApplyUmask(tempPath_);
        if (std::rename(QFile::encodeName(tempPath_).constData(),
                        QFile::encodeName(finalPath_).constData()) != 0) {
            QFile::remove(tempPath_);
            return SP_ERROR;
        }
        return 1;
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
        writer_.reset();
        open_ = pageOpen_ = false;
    }

    int dpi_;
    QPageSize size_;
    DEVMODE devmode_{};
    bool hasDevmode_ = false;
    std::unique_ptr<QPdfWriter> writer_;
    QPainter painter_;
    QString tempPath_, finalPath_;
    bool open_ = false, pageOpen_ = false;
    int pages_ = 0;
};

} // namespace

std::unique_ptr<DcTarget> makePdfTarget(const DEVMODE* init) {
    return std::make_unique<PdfTarget>(init);
}
