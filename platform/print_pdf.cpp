// The built-in PDF printer: 300 dots per inch unless its settings say otherwise, the whole page
// printable. The document is written under a temporary name beside the output file and takes
// the file's name only at EndDoc, so an abandoned job leaves no partial PDF behind.
#include "platform/pdfjoin_internal.h"
#include "platform/print_internal.h"
#include "platform/safefile.h"

#include <QFile>
#include <QIODevice>
#include <QFileInfo>
#include <QPdfWriter>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The spool file as the PDF writer sees it: its many small writes gathered into blocks, and
// the first failure (a full disk) kept, so that EndDoc abandons the document instead of
// delivering a truncated one. What is still gathered goes out when the device closes.
class CheckedFile : public QIODevice {
  public:
    explicit CheckedFile(SafeFile& f) : file_(f) { buffer_.reserve(blockSize); }
    ~CheckedFile() override { flushBlock(); }
    bool isSequential() const override { return true; }
    void close() override {
        flushBlock();
        QIODevice::close();
    }

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override {
        if (failed_) return -1;
        size_t n = static_cast<size_t>(len);
        if (buffer_.size() + n > blockSize && !flushBlock()) return -1;
        if (n >= blockSize) {
            failed_ = !safeFileWrite(file_, data, n);
            return failed_ ? -1 : len;
        }
        buffer_.insert(buffer_.end(), data, data + n);
        return len;
    }

  private:
    static constexpr size_t blockSize = 1 << 16;
    bool flushBlock() {
        if (!failed_ && !buffer_.empty())
            failed_ = !safeFileWrite(file_, buffer_.data(), buffer_.size());
        buffer_.clear();
        return !failed_;
    }
    SafeFile& file_;
    std::vector<char> buffer_;
    bool failed_ = false;
};

std::string systemReason(const std::string& path, int error) {
    return "cannot write " + path + ": " + std::strerror(error);
}

class PdfTarget : public SpoolTarget {
  public:
    explicit PdfTarget(const DEVMODE* init)
        : dpi_(printResolution(init, 300)), size_(printPageSize(init, printLocalePaper())) {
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
        if (docOpen() || openSpool(docName, output) < 0) return SP_ERROR;
        device_ = std::make_unique<CheckedFile>(spool_);
        device_->open(QIODevice::WriteOnly);
        writer_ = std::make_unique<QPdfWriter>(device_.get());
        writer_->setResolution(dpi_);
        writer_->setPageSize(size_);
        writer_->setPageMargins(QMarginsF(0, 0, 0, 0));
        writer_->setTitle(QString::fromUtf8(docName ? docName : ""));
        writer_->setCreator("Mardex " MARDEX_VERSION);
        if (beginDocument(writer_.get())) return 1;
        printSetError(systemReason(finalPath_, spool_.error ? spool_.error : EIO));
        safeFileAbandon(spool_);
        return SP_ERROR;
    }

    // The joined parts written into the output as the pages would have been.
    int placeDocument(const char* docName, const char* output,
                      const PdfJoinRequest& request) override {
        if (docOpen() || openSpool(docName, output) < 0) return SP_ERROR;
        std::string error;
        bool joined = pdfJoin(
            request, [this](const void* d, size_t n) { return safeFileWrite(spool_, d, n); },
            error);
        if (!joined) {
            printSetError(spool_.error ? systemReason(finalPath_, spool_.error) : error);
            safeFileAbandon(spool_);
            return SP_ERROR;
        }
        return deliver();
    }

  protected:
    void newPage() override { writer_->newPage(); }
    void closeDevice() override {
        writer_.reset();
        if (device_) device_->close();
        device_.reset();
    }
    int deliver() override {
        if (stream_) return deliverToStream();
        if (spool_.error) {
            printSetError(systemReason(finalPath_, spool_.error));
            safeFileAbandon(spool_);
            return SP_ERROR;
        }
        if (!safeFileCommit(spool_)) {
            printSetError(systemReason(finalPath_, spool_.error));
            return SP_ERROR;
        }
        return 1;
    }
    void discardSpool() override { safeFileAbandon(spool_); }

  private:
    // The output's name made whole and checked, and its spool file opened.
    int openSpool(const char* docName, const char* output) {
        // The path is taken whole, however long; the system refuses what it cannot hold.
        std::string path;
        if (output && *output) {
            path = output;
        } else {
            int n = PrintPdfOutputPath(hasDevmode_ ? &devmode_ : nullptr, docName, nullptr, 0);
            path.resize(static_cast<size_t>(n) + 1);
            PrintPdfOutputPath(hasDevmode_ ? &devmode_ : nullptr, docName, path.data(), n + 1);
            path.resize(static_cast<size_t>(n));
        }
        if (path.empty() || path.back() == '/') {
            printSetError("no file name to print into: " + path);
            return SP_ERROR;
        }
        if (path[0] != '/')
            path = QFile::encodeName(QFileInfo(QString::fromStdString(path)).absoluteFilePath())
                       .toStdString();
        // A name the system cannot hold is refused before anything is written.
        if (path.size() >= PATH_MAX || path.size() - path.rfind('/') - 1 > NAME_MAX) {
            printSetError(systemReason(path, ENAMETOOLONG));
            return SP_ERROR;
        }
        struct stat st;
        if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            printSetError(systemReason(path, EISDIR));
            return SP_ERROR;
        }
        // A file there keeps its owner, group and mode; a device or a FIFO (standard output, a
        // pipe) is written in place; anything else is refused.
        std::string target, why;
        SafeTargetKind kind = SAFE_TARGET_NEW;
        if (!safeFileTarget(path, true, target, st, kind, why)) {
            printSetError("cannot write " + path + ": " + why);
            return SP_ERROR;
        }
        finalPath_ = target;
        stream_ = kind == SAFE_TARGET_STREAM;
        if (stream_) {
            // The document waits in a nameless file and goes out whole at EndDoc.
            spool_ = SafeFile();
            spool_.fd = anonymousTempFile();
            if (spool_.fd < 0) {
                printSetError("cannot make a spool file for " + path + ": " + std::strerror(errno));
                return SP_ERROR;
            }
            tempPath_.clear();
        } else {
            if (!safeFileOpen(spool_, finalPath_, kind == SAFE_TARGET_FILE ? &st : nullptr)) {
                printSetError(systemReason(finalPath_, spool_.error));
                return SP_ERROR;
            }
            tempPath_ = QFile::decodeName(spool_.tempPath.c_str());
        }
        return 1;
    }

    // Copies the spooled document into the device or FIFO, which is opened only now (a FIFO's
    // reader then gets the whole document or nothing).
    int deliverToStream() {
        int error = spool_.error;
        int out = -1;
        if (!error && ::lseek(spool_.fd, 0, SEEK_SET) != 0) error = errno;
        if (!error) {
            do
                out = ::open(finalPath_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            while (out < 0 && errno == EINTR);
            if (out < 0) error = errno;
        }
        char buffer[1 << 16];
        while (!error) {
            ssize_t n = ::read(spool_.fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) error = errno;
            if (n <= 0) break;
            for (ssize_t done = 0; done < n && !error;) {
                ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
                if (w < 0 && errno == EINTR) continue;
                if (w <= 0)
                    error = w < 0 ? errno : ENOSPC;
                else
                    done += w;
            }
        }
        if (out >= 0 && ::close(out) != 0 && !error) error = errno;
        safeFileAbandon(spool_);
        if (error) {
            printSetError(systemReason(finalPath_, error));
            return SP_ERROR;
        }
        return 1;
    }

    bool stream_ = false;
    int dpi_;
    QPageSize size_;
    DEVMODE devmode_{};
    bool hasDevmode_ = false;
    SafeFile spool_;
    std::unique_ptr<CheckedFile> device_;
    std::unique_ptr<QPdfWriter> writer_;
    std::string finalPath_;
};

} // namespace

std::unique_ptr<DcTarget> makePdfTarget(const DEVMODE* init) {
    return std::make_unique<PdfTarget>(init);
}
