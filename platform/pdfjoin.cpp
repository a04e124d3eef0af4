// Joins the parts of a document printed by several processes into one PDF, with libqpdf. Each
// part is mapped into memory (the library seeks for every object it reads), its pages are copied
// into one new document, and the content streams are written out as they are.
#define POINTERHOLDER_TRANSITION 4
#include "platform/pdfjoin_internal.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A part's bytes, mapped for as long as the joined document refers to them.
struct MappedFile {
    void* data = MAP_FAILED;
    size_t size = 0;
    ~MappedFile() {
        if (data != MAP_FAILED) munmap(data, size);
    }
    bool open(const std::string& path, std::string& error) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || fstat(fd, &st) != 0 || st.st_size <= 0) {
            error = "cannot read " + path + ": " + std::strerror(fd < 0 ? errno : EIO);
            if (fd >= 0) ::close(fd);
            return false;
        }
        size = static_cast<size_t>(st.st_size);
        data = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        int mapError = errno;
        ::close(fd);
        if (data == MAP_FAILED) {
            error = "cannot read " + path + ": " + std::strerror(mapError);
            return false;
        }
        return true;
    }
};

// The writer's output handed to the caller; the first refused write is remembered.
class CallbackPipeline : public Pipeline {
  public:
    explicit CallbackPipeline(const std::function<bool(const void*, size_t)>& write)
        : Pipeline("joined document", nullptr), write_(write) {}
    void write(unsigned char const* data, size_t len) override {
        if (!failed_ && len && !write_(data, len)) failed_ = true;
    }
    void finish() override {}
    bool failed() const { return failed_; }

  private:
    const std::function<bool(const void*, size_t)>& write_;
    bool failed_ = false;
};

struct Part {
    MappedFile file;
    std::unique_ptr<QPDF> pdf;
    std::vector<QPDFPageObjectHelper> pages;
};

// Adds pages [from, to) of part to out.
void addPages(QPDFPageDocumentHelper& out, Part& part, size_t from, size_t to) {
    for (size_t k = from; k < to && k < part.pages.size(); ++k)
        out.addPage(part.pages[k], false);
}

} // namespace

bool pdfJoin(const PdfJoinRequest& request, const std::function<bool(const void*, size_t)>& write,
             std::string& error) {
    const int copies = request.copies > 1 ? request.copies : 1;
    try {
        QPDF out;
        out.emptyPDF();
        QPDFPageDocumentHelper outPages(out);
        std::vector<std::unique_ptr<Part>> parts;
        for (const std::string& path : request.parts) {
            auto part = std::make_unique<Part>();
            if (!part->file.open(path, error)) return false;
            part->pdf = std::make_unique<QPDF>();
            part->pdf->setSuppressWarnings(true);
            part->pdf->processMemoryFile(path.c_str(), static_cast<const char*>(part->file.data),
                                         part->file.size);
            part->pages = QPDFPageDocumentHelper(*part->pdf).getAllPages();
            if (copies > 1 && part->pages.size() % static_cast<size_t>(copies) != 0) {
                error = path + " does not hold whole copies of its pages";
                return false;
            }
            parts.push_back(std::move(part));
        }
        if (copies > 1 && request.collate) {
            // Copy c of the document is copy c of every part, in order.
            for (int c = 0; c < copies; ++c)
                for (auto& part : parts) {
                    size_t each = part->pages.size() / static_cast<size_t>(copies);
                    addPages(outPages, *part, each * c, each * (c + 1));
                }
        } else {
            for (auto& part : parts)
                addPages(outPages, *part, 0, part->pages.size());
        }
        // The document information (title, creator) is the first part's: every part has the same.
        if (!parts.empty()) {
            QPDFObjectHandle info = parts.front()->pdf->getTrailer().getKey("/Info");
            if (info.isDictionary())
                out.getTrailer().replaceKey(
                    "/Info", info.isIndirect() ? out.copyForeignObject(info)
                                               : out.makeIndirectObject(info.shallowCopy()));
        }

        CallbackPipeline pipeline(write);
        QPDFWriter writer(out);
        writer.setOutputPipeline(&pipeline);
        writer.setDecodeLevel(qpdf_dl_none);
        writer.setCompressStreams(false);
        writer.setObjectStreamMode(qpdf_o_disable);
        writer.write();
        if (pipeline.failed()) {
            error = "the joined document could not be written";
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        error = std::string("cannot join the parts of the document: ") + e.what();
        return false;
    }
}
