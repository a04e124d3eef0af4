// The built-in PDF printer: 300 dots per inch unless its settings say otherwise, the whole page
// printable. The document is written under a temporary name beside the output file and takes
// the file's name only at EndDoc, so an abandoned job leaves no partial PDF behind.
#include "platform/print_internal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPdfWriter>
#include <QTemporaryFile>

#include <cstdio>

namespace {

class PdfTarget : public SpoolTarget {
public:
    explicit PdfTarget(const DEVMODE* init)
        : dpi_(printResolution(init, 300)), size_(printPageSize(init)) {
        if (init) devmode_ = *init;
        hasDevmode_ = init != nullptr;
    }
    ~PdfTarget() override { abandonIfOpen(); }
    DeviceGeometry geometry() override {
        DeviceGeometry g;
        g.dpiX = g.dpiY = dpi_;
        QSizeF in = size_.size(QPageSize::Inch);
        g.horzRes = g.physWidth = static_cast<int>(in.width() * dpi_ + 0.5);
        g.vertRes = g.physHeight = static_cast<int>(in.height() * dpi_ + 0.5);
        g.technology = DT_RASPRINTER;
        return g;
    }

    int startDoc(const char* docName, const char* output) override {
        if (docOpen()) return SP_ERROR;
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
        return beginDocument(writer_.get()) ? 1 : SP_ERROR;
    }

protected:
    void newPage() override { writer_->newPage(); }
    void closeDevice() override { writer_.reset(); }
    int deliver() override {
        printApplyUmask(tempPath_);
        return std::rename(QFile::encodeName(tempPath_).constData(),
                           QFile::encodeName(finalPath_).constData()) == 0
                   ? 1
                   : SP_ERROR;
    }

private:
    int dpi_;
    QPageSize size_;
    DEVMODE devmode_{};
    bool hasDevmode_ = false;
    std::unique_ptr<QPdfWriter> writer_;
    QString finalPath_;
};

} // namespace

std::unique_ptr<DcTarget> makePdfTarget(const DEVMODE* init) {
    return std::make_unique<PdfTarget>(init);
}
