// Joins the parts of a document printed by several processes into one PDF, with libqpdf. Each
// part is mapped into memory (the library seeks for every object it reads), its pages are copied
// into one new document, and the content streams are written out as they are.
#define POINTERHOLDER_TRANSITION 4
#include "platform/pdfjoin_internal.h"

#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFTokenizer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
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
    std::string path;
    MappedFile file;
    std::unique_ptr<QPDF> pdf;
    std::vector<QPDFPageObjectHelper> pages;
    // The part read by the library (its cross-reference table; objects as they are asked for).
    QPDF& parsed() {
        if (!pdf) {
            pdf = std::make_unique<QPDF>();
            pdf->setSuppressWarnings(true);
            pdf->processMemoryFile(path.c_str(), static_cast<const char*>(file.data), file.size);
        }
        return *pdf;
    }
};

// Adds pages [from, to) of part to out.
void addPages(QPDFPageDocumentHelper& out, Part& part, size_t from, size_t to) {
    for (size_t k = from; k < to && k < part.pages.size(); ++k)
        out.addPage(part.pages[k], false);
}

// ---- the parts copied through, object by object ----
//
// Parts written by the platform's own printers have one page tree of one level, classic cross-
// reference tables and no generations. Their objects are copied as they are, renumbered part
// by part, with the references of their dictionaries rewritten (found by libqpdf's tokenizer);
// stream data is copied byte for byte. Nothing of the document is held in memory but the
// offsets of its objects and the list of its pages.

struct PartLayout {
    std::vector<std::pair<qpdf_offset_t, int>> objects; // offset, object number; by offset
    qpdf_offset_t end = 0;                              // where the cross-reference table starts
    int size = 0;                                       // highest object number + 1
    int root = 0, pages = 0, info = 0;
    std::vector<int> pageObjects; // in page order, the lead pages left out
    std::vector<int> fonts;       // the font dictionaries (a composite font's, not its parts')
    std::unordered_set<int> left; // objects not copied: the lead pages' own
};

// The offset after "startxref" at the end of the file, or -1.
qpdf_offset_t startXref(const char* data, size_t size) {
    size_t from = size > 1024 ? size - 1024 : 0;
    std::string tail(data + from, size - from);
    size_t at = tail.rfind("startxref");
    if (at == std::string::npos) return -1;
    long long v = -1;
    if (std::sscanf(tail.c_str() + at + 9, "%lld", &v) != 1) return -1;
    return v >= 0 && static_cast<size_t>(v) < size ? v : -1;
}

// The page object and its content streams (with their lengths), for a page left out.
void notePageObjects(QPDFObjectHandle page, std::unordered_set<int>& objects) {
    objects.insert(page.getObjectID());
    QPDFObjectHandle contents = page.getKey("/Contents");
    std::vector<QPDFObjectHandle> streams;
    if (contents.isArray())
        streams = contents.getArrayAsVector();
    else
        streams.push_back(contents);
    for (QPDFObjectHandle& c : streams) {
        if (!c.isIndirect() || !c.isStream()) continue;
        objects.insert(c.getObjectID());
        QPDFObjectHandle length = c.getDict().getKey("/Length");
        if (length.isIndirect()) objects.insert(length.getObjectID());
    }
}

// Whether object n, whose first bytes are head, is a font dictionary a page names: a simple
// font or a composite font, not a composite font's descendant.
bool isPageFont(QPDF& pdf, int n, std::string_view head) {
    if (head.find("/Font") == std::string_view::npos) return false;
    QPDFObjectHandle h = pdf.getObjectByID(n, 0);
    if (!h.isDictionary() || !h.getKey("/Type").isNameAndEquals("/Font")) return false;
    QPDFObjectHandle subtype = h.getKey("/Subtype");
    return subtype.isName() && subtype.getName() != "/CIDFontType0" &&
           subtype.getName() != "/CIDFontType2";
}

// False when the part is not of the simple kind this copy handles.
bool readLayout(QPDF& pdf, const MappedFile& file, PartLayout& part, int leadPages) {
    qpdf_offset_t xref = startXref(static_cast<const char*>(file.data), file.size);
    if (xref < 0) return false;
    part.end = xref;
    QPDFObjectHandle trailer = pdf.getTrailer();
    QPDFObjectHandle root = trailer.getKey("/Root");
    QPDFObjectHandle pages = root.getKey("/Pages");
    if (!root.isIndirect() || !pages.isIndirect() || pages.getObjGen().getGen() != 0) return false;
    // Attributes a page would inherit from the tree would be lost with it.
    for (const char* key : {"/Resources", "/MediaBox", "/CropBox", "/Rotate"})
        if (pages.hasKey(key)) return false;
    part.root = root.getObjectID();
    part.pages = pages.getObjectID();
    QPDFObjectHandle info = trailer.getKey("/Info");
    part.info = info.isIndirect() ? info.getObjectID() : 0;
    for (const auto& [og, entry] : pdf.getXRefTable()) {
        if (og.getGen() != 0 || entry.getType() != 1) return false;
        if (entry.getOffset() >= xref) return false;
        part.objects.emplace_back(entry.getOffset(), og.getObj());
        part.size = std::max(part.size, og.getObj() + 1);
    }
    std::sort(part.objects.begin(), part.objects.end());
    const char* data = static_cast<const char*>(file.data);
    for (size_t i = 0; i < part.objects.size(); ++i) {
        auto [offset, n] = part.objects[i];
        qpdf_offset_t to = i + 1 < part.objects.size() ? part.objects[i + 1].first : part.end;
        std::string_view head(data + offset,
                              static_cast<size_t>(std::min<qpdf_offset_t>(to - offset, 96)));
        if (isPageFont(pdf, n, head)) part.fonts.push_back(n);
    }
    int k = 0;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        QPDFObjectHandle h = page.getObjectHandle();
        if (h.getKey("/Parent").getObjectID() != part.pages || h.getGeneration() != 0) return false;
        if (k++ < leadPages)
            notePageObjects(h, part.left);
        else
            part.pageObjects.push_back(h.getObjectID());
    }
    return k >= leadPages;
}

// The joined document's writer: buffered output, offsets of the objects written.
class StreamOut {
  public:
    explicit StreamOut(const std::function<bool(const void*, size_t)>& write) : write_(write) {}
    bool put(const char* data, size_t len) {
        if (failed_) return false;
        if (buf_.size() + len > (1u << 16)) flush();
        if (len > (1u << 16)) {
            failed_ = !write_(data, len);
        } else {
            buf_.append(data, len);
        }
        at_ += static_cast<qpdf_offset_t>(len);
        return !failed_;
    }
    bool put(const std::string& s) { return put(s.data(), s.size()); }
    void flush() {
        if (!failed_ && !buf_.empty()) failed_ = !write_(buf_.data(), buf_.size());
        buf_.clear();
    }
    qpdf_offset_t at() const { return at_; }
    bool failed() const { return failed_; }

  private:
    const std::function<bool(const void*, size_t)>& write_;
    std::string buf_;
    qpdf_offset_t at_ = 0;
    bool failed_ = false;
};

// Copies the object at [from, to) of data as object number id, references renumbered by map.
template <class Map>
void copyObject(const char* data, qpdf_offset_t from, qpdf_offset_t to, int id, const Map& map,
                StreamOut& out) {
    Buffer buffer(reinterpret_cast<unsigned char*>(const_cast<char*>(data + from)),
                  static_cast<size_t>(to - from));
    auto input = std::make_shared<BufferInputSource>("part", &buffer);
    QPDFTokenizer tokenizer;
    tokenizer.includeIgnorable();
    tokenizer.allowEOF();
    // The last integers read, for "N G R" and the object's own "N G obj".
    qpdf_offset_t copied = 0, intStart[2] = {-1, -1}, intEnd[2] = {-1, -1};
    long long intValue[2] = {0, 0};
    int ints = 0;
    bool header = true;
    for (;;) {
        QPDFTokenizer::Token t = tokenizer.readToken(input, "part", true);
        qpdf_offset_t start = input->getLastOffset(), end = input->tell();
        auto type = t.getType();
        if (type == QPDFTokenizer::tt_eof || type == QPDFTokenizer::tt_bad) break;
        if (type == QPDFTokenizer::tt_space || type == QPDFTokenizer::tt_comment) continue;
        if (type == QPDFTokenizer::tt_integer) {
            intStart[0] = intStart[1];
            intEnd[0] = intEnd[1];
            intValue[0] = intValue[1];
            intStart[1] = start;
            intEnd[1] = end;
            intValue[1] = std::strtoll(t.getValue().c_str(), nullptr, 10);
            ints = std::min(ints + 1, 2);
            continue;
        }
        bool word = type == QPDFTokenizer::tt_word;
        if (word && ints == 2 && (t.getValue() == "R" || (header && t.getValue() == "obj"))) {
            // The first number of the pair is replaced; the generation (0) is kept.
            long long n = header && t.getValue() == "obj" ? id : map(static_cast<int>(intValue[0]));
            out.put(data + from + copied, static_cast<size_t>(intStart[0] - copied));
            out.put(std::to_string(n));
            copied = intEnd[0];
            if (t.getValue() == "obj") header = false;
        }
        ints = 0;
        if (word && (t.getValue() == "stream" || t.getValue() == "endobj")) {
            copied = std::min(copied, end);
            break;
        }
    }
    // The rest (a stream's data, the end of the object) as it is.
    out.put(data + from + copied, static_cast<size_t>(to - from - copied));
}

// A font of a part with the objects it reaches, in the order they are reached, and its text with
// every reference numbered in that order: two fonts whose texts are equal are the same font.
struct FontGraph {
    std::string text;
    std::vector<int> objects;
};

FontGraph fontGraph(const char* data, const PartLayout& l, const std::vector<size_t>& index,
                    int root) {
    FontGraph g;
    std::unordered_map<int, int> seen{{root, 0}};
    g.objects.push_back(root);
    std::function<bool(const void*, size_t)> sink = [&g](const void* d, size_t n) {
        g.text.append(static_cast<const char*>(d), n);
        return true;
    };
    auto number = [&](int n) {
        auto [it, added] = seen.emplace(n, static_cast<int>(g.objects.size()));
        if (added) g.objects.push_back(n);
        return it->second;
    };
    // A font reaches a handful of objects (descendant, descriptor, font program, maps, their
    // lengths); one that reaches more is not shared.
    for (size_t i = 0; i < g.objects.size(); ++i) {
        int n = g.objects[i];
        if (i >= 32 || n <= 0 || static_cast<size_t>(n) >= index.size() ||
            index[static_cast<size_t>(n)] == SIZE_MAX || n == l.root || n == l.pages)
            return FontGraph{};
        size_t at = index[static_cast<size_t>(n)];
        qpdf_offset_t to = at + 1 < l.objects.size() ? l.objects[at + 1].first : l.end;
        size_t from = g.text.size();
        StreamOut out(sink);
        copyObject(data, l.objects[at].first, to, 0, number, out);
        out.flush();
        // A subset's name begins with a tag of six capitals that the writer makes of where the
        // font stands in its file, not of the glyphs: it is not compared.
        if (g.text.find("stream", from) == std::string::npos)
            for (const char* key : {"/FontName /", "/BaseFont /"})
                for (size_t k = g.text.find(key, from); k != std::string::npos;
                     k = g.text.find(key, k + 1)) {
                    size_t tag = k + std::strlen(key);
                    if (tag + 7 <= g.text.size() && g.text[tag + 6] == '+' &&
                        std::all_of(g.text.begin() + static_cast<long>(tag),
                                    g.text.begin() + static_cast<long>(tag + 6),
                                    [](char c) { return c >= 'A' && c <= 'Z'; }))
                        g.text.replace(tag, 6, "AAAAAA");
                }
    }
    return g;
}

// The fonts held alike by several parts: each later part's font objects are left out and its
// references led to the first part's that holds the font. (Every part draws with its own subset
// of a font, and a part's codes name its own subset's glyphs, so only a font that is alike in
// every byte is shared; any other stays the part's own.)
void shareFonts(std::vector<std::unique_ptr<Part>>& parts, std::vector<PartLayout>& layouts,
                const std::vector<int>& base, std::vector<std::unordered_map<int, int>>& redirect) {
    struct Held {
        FontGraph graph;
        size_t part;
    };
    std::vector<Held> held;
    for (size_t k = 0; k < parts.size(); ++k) {
        PartLayout& l = layouts[k];
        if (l.fonts.empty()) continue;
        std::vector<size_t> index(static_cast<size_t>(l.size), SIZE_MAX);
        for (size_t i = 0; i < l.objects.size(); ++i)
            index[static_cast<size_t>(l.objects[i].second)] = i;
        const char* data = static_cast<const char*>(parts[k]->file.data);
        for (int font : l.fonts) {
            FontGraph g = fontGraph(data, l, index, font);
            if (g.objects.empty()) continue;
            auto same = std::find_if(held.begin(), held.end(),
                                     [&g](const Held& h) { return h.graph.text == g.text; });
            if (same == held.end()) {
                held.push_back({std::move(g), k});
                continue;
            }
            for (size_t i = 0; i < g.objects.size(); ++i) {
                redirect[k][g.objects[i]] = base[same->part] + same->graph.objects[i];
                l.left.insert(g.objects[i]);
            }
        }
    }
}

// 1 when the parts were joined, 0 when they are not of the kind copied through, -1 on failure.
int copyThrough(std::vector<std::unique_ptr<Part>>& parts, int copies, bool collate, int leadPages,
                const std::function<bool(const void*, size_t)>& write, std::string& error) {
    std::vector<PartLayout> layouts(parts.size());
    for (size_t k = 0; k < parts.size(); ++k) {
        if (!readLayout(parts[k]->parsed(), parts[k]->file, layouts[k], leadPages)) return 0;
        if (copies > 1 && layouts[k].pageObjects.size() % static_cast<size_t>(copies) != 0) {
            error = "a part does not hold whole copies of its pages";
            return -1;
        }
        // What was parsed is let go at once: only the offsets are needed from here on.
        parts[k]->pdf.reset();
        madvise(parts[k]->file.data, parts[k]->file.size, MADV_DONTNEED);
    }
    const int catalog = 1, pagesRoot = 2, infoObject = 3;
    std::vector<int> base(parts.size());
    int next = 4;
    for (size_t k = 0; k < parts.size(); ++k) {
        base[k] = next;
        next += layouts[k].size;
    }
    std::vector<std::unordered_map<int, int>> redirect(parts.size());
    shareFonts(parts, layouts, base, redirect);
    std::vector<qpdf_offset_t> offsets(static_cast<size_t>(next), -1);
    StreamOut out(write);
    out.put("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
    for (size_t k = 0; k < parts.size(); ++k) {
        const PartLayout& l = layouts[k];
        const char* data = static_cast<const char*>(parts[k]->file.data);
        const std::unordered_map<int, int>& shared = redirect[k];
        auto map = [&](int n) {
            if (n == l.pages) return pagesRoot;
            auto it = shared.find(n);
            return it != shared.end() ? it->second : base[k] + n;
        };
        for (size_t i = 0; i < l.objects.size(); ++i) {
            auto [offset, n] = l.objects[i];
            qpdf_offset_t to = i + 1 < l.objects.size() ? l.objects[i + 1].first : l.end;
            if (n == l.root || n == l.pages || l.left.count(n)) continue;
            int id = n == l.info ? (k == 0 ? infoObject : -1) : base[k] + n;
            if (id < 0) continue; // the document has one information dictionary
            offsets[static_cast<size_t>(id)] = out.at();
            copyObject(data, offset, to, id, map, out);
        }
        // The part is read once, front to back: its pages need not stay in memory.
        madvise(parts[k]->file.data, parts[k]->file.size, MADV_DONTNEED);
    }
    // The page tree: every part's pages, copy after copy when collated.
    std::string kids;
    long count = 0;
    auto addKids = [&](size_t k, size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            kids += std::to_string(base[k] + layouts[k].pageObjects[i]) + " 0 R ";
            ++count;
        }
    };
    if (copies > 1 && collate) {
        for (int c = 0; c < copies; ++c)
            for (size_t k = 0; k < parts.size(); ++k) {
                size_t each = layouts[k].pageObjects.size() / static_cast<size_t>(copies);
                addKids(k, each * static_cast<size_t>(c), each * static_cast<size_t>(c + 1));
            }
    } else {
        for (size_t k = 0; k < parts.size(); ++k)
            addKids(k, 0, layouts[k].pageObjects.size());
    }
    offsets[catalog] = out.at();
    out.put("1 0 obj\n<<\n/Type /Catalog\n/Pages 2 0 R\n>>\nendobj\n");
    offsets[pagesRoot] = out.at();
    out.put("2 0 obj\n<<\n/Type /Pages\n/Kids [ " + kids + "]\n/Count " + std::to_string(count) +
            "\n>>\nendobj\n");
    kids.clear();
    kids.shrink_to_fit();
    qpdf_offset_t xref = out.at();
    out.put("xref\n0 " + std::to_string(next) + "\n");
    char entry[32];
    for (int n = 0; n < next; ++n) {
        qpdf_offset_t o = offsets[static_cast<size_t>(n)];
        if (o < 0)
            std::snprintf(entry, sizeof entry, "0000000000 %05d f \n", n == 0 ? 65535 : 0);
        else
            std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", static_cast<long long>(o));
        out.put(entry, 20);
    }
    out.put("trailer\n<<\n/Size " + std::to_string(next) + "\n/Root 1 0 R\n");
    if (offsets[infoObject] >= 0) out.put("/Info 3 0 R\n");
    out.put(">>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
    out.flush();
    if (out.failed()) {
        error = "the joined document could not be written";
        return -1;
    }
    return 1;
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
            part->path = path;
            if (!part->file.open(path, error)) return false;
            parts.push_back(std::move(part));
        }
        // The usual parts, written by this platform's printers, are copied through; any other
        // kind of PDF is joined through the library's document model.
        const size_t lead = request.leadPages > 0 ? static_cast<size_t>(request.leadPages) : 0;
        int through =
            copyThrough(parts, copies, request.collate, static_cast<int>(lead), write, error);
        if (through != 0) return through > 0;
        for (auto& part : parts) {
            part->pages = QPDFPageDocumentHelper(part->parsed()).getAllPages();
            if (part->pages.size() < lead) {
                error = "a part lacks its first pages";
                return false;
            }
            part->pages.erase(part->pages.begin(), part->pages.begin() + static_cast<long>(lead));
            if (copies > 1 && part->pages.size() % static_cast<size_t>(copies) != 0) {
                error = "a part does not hold whole copies of its pages";
                return false;
            }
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
            QPDFObjectHandle info = parts.front()->parsed().getTrailer().getKey("/Info");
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
