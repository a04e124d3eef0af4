// The recording printer: records texts and document calls instead of drawing them.
#include "platform/recorddc.h"
#include "platform/print_internal.h"

#include <deque>

namespace {

// Each context owns one slot in a shared deque: creation appends it, drawing and document calls
// fill it, and destruction marks it deleted but leaves it readable. RecordedDocs gives readers a
// vector copy of the deque, rebuilt only after something has changed. RecordReset drops all slots
// and raises a generation number, by which the document calls of a context that outlives the reset
// notice that their slot is gone.
RecordConfig currentConfig;
// A deque, so that references held by live recording contexts stay valid as more are added.
std::deque<RecordedDoc> docs;
std::vector<RecordedDoc> snapshot;
// Whatever changes docs must set this, or RecordedDocs goes on returning the old copy.
bool snapshotStale = true;
int generation = 0;

class RecordTarget : public DcTarget {
  public:
    // index_ is read before the slot is appended, so it names the new last element: with two
    // documents present it is 2. The settings are copied, so a later RecordConfigure does not
    // change an open context.
    RecordTarget(const RecordConfig& config, const char* device, const char* port)
        : config_(config), index_(docs.size()), gen_(generation) {
        docs.emplace_back();
        snapshotStale = true;
        doc().device = device ? device : "";
        doc().port = port ? port : "";
    }
    ~RecordTarget() override {
        if (live()) {
            // After a successful EndDoc or AbortDoc open_ is false, so only a document still under
            // way is marked here.
            if (open_) doc().abandoned = true;
            doc().deleted = true;
            snapshotStale = true;
        }
    }
    QPainter* beginPaint() override { return nullptr; }
    bool isPrinter() const override { return true; }
    bool modelMetrics() const override { return config_.modelMetrics; }
    bool docOpen() const override { return open_; }
    DeviceGeometry geometry() override {
        DeviceGeometry g;
        g.dpiX = config_.dpiX;
        g.dpiY = config_.dpiY;
        // Adding 0.5 makes the cast round to the nearest pixel: 8.5 inches at 300 dpi give 2550.
        // Printable and physical size are equal.
        g.horzRes = g.physWidth = static_cast<int>(config_.pageWidthInches * config_.dpiX + 0.5);
        g.vertRes = g.physHeight = static_cast<int>(config_.pageHeightInches * config_.dpiY + 0.5);
        g.technology = DT_RASPRINTER;
        return g;
    }
    bool recordsTexts() const override { return true; }
    void textDrawn(DeviceContext* dc, int x, int y, const QString& text, const TEXTMETRIC& tm,
                   int shownX, const QString& shown) override {
        if (index_ >= docs.size()) return;
        RecordedText t;
        // startPage has already counted the open page, so texts on the first page get 1.
        t.page = pageOpen_ ? doc().pagesStarted : 0;
        t.x = x;
        t.y = y;
        t.text = text.toStdString();
        t.shownX = shownX;
        t.shown = shown.toStdString();
        const LOGFONT& lf = dc->font->lf;
        t.fontHeight = dc->font->stock ? 0 : lf.lfHeight;
        t.fontTenths = dc->font->stock ? 0 : lf.lfPointTenths;
        // Cell height and weight come from the measured metrics, while face and style flags come
        // from the requested LOGFONT.
        t.cellHeight = tm.tmHeight;
        t.face = lf.lfFaceName;
        t.weight = tm.tmWeight;
        t.italic = lf.lfItalic != 0;
        t.underline = lf.lfUnderline != 0;
        t.strikeOut = lf.lfStrikeOut != 0;
        doc().texts.push_back(std::move(t));
        snapshotStale = true;
    }
    void rectFilled(int left, int top, int right, int bottom) override {
        if (index_ >= docs.size()) return;
        doc().rects.push_back({pageOpen_ ? doc().pagesStarted : 0, left, top, right, bottom});
        snapshotStale = true;
    }
    int abortProcAccepted() override { return config_.failSetAbortProc ? SP_ERROR : 1; }
    void abortProcCalled() override {
        if (live()) ++doc().abortProcCalls;
        snapshotStale = true;
    }
    int startDoc(const char* docName, const char*) override {
        // A refused call leaves the record and open_ untouched.
        if (open_ || config_.failStartDoc) return SP_ERROR;
        if (live()) {
            doc().docName = docName ? docName : "";
            doc().started = true;
        }
        snapshotStale = true;
        open_ = true;
        return 1;
    }
    int startPage() override {
        if (!open_) return SP_ERROR;
        if (live()) ++doc().pagesStarted;
        pageOpen_ = true;
        snapshotStale = true;
        return 1;
    }
    int endPage() override {
        // Refusing an EndPage without an open page keeps pagesEnded from exceeding pagesStarted.
        if (!open_ || !pageOpen_) return SP_ERROR;
        if (live()) ++doc().pagesEnded;
        pageOpen_ = false;
        snapshotStale = true;
        return 1;
    }
    int endDoc() override {
        // On failure the document stays open, so the caller can still abort it, and deleting the
        // context marks it abandoned.
        if (!open_ || config_.failEndDoc) return SP_ERROR;
        if (live()) doc().ended = true;
        // A page still open is closed without being counted: StartPage followed directly by EndDoc
        // leaves pagesStarted 1 and pagesEnded 0.
        open_ = pageOpen_ = false;
        snapshotStale = true;
        return 1;
    }
    int abortDoc() override {
        if (!open_) return SP_ERROR;
        if (live()) doc().abandoned = true;
        open_ = pageOpen_ = false;
        snapshotStale = true;
        return 1;
    }

  private:
    // The index alone would not do: after a reset a new context gets index 0 again, and an old
    // context with index 0 would take that document for its own.
    bool live() const { return gen_ == generation && index_ < docs.size(); }
    RecordedDoc& doc() { return docs[index_]; }
    RecordConfig config_;
    size_t index_;
    int gen_;
    bool open_ = false, pageOpen_ = false;
};

} // namespace

std::unique_ptr<DcTarget> makeRecordTarget(const char* device, const char* port) {
    return std::make_unique<RecordTarget>(currentConfig, device, port);
}

void RecordConfigure(const RecordConfig& config) { currentConfig = config; }

HDC CreateRecordDC(const RecordConfig& config) {
    return gdiCreateDC(std::make_unique<RecordTarget>(config, "Recorder", "REC:"));
}

// The reference is to one shared vector. A reset, or a call after further recording, overwrites
// it, so copy what must be kept.
const std::vector<RecordedDoc>& RecordedDocs() {
    if (snapshotStale) {
        snapshot.assign(docs.begin(), docs.end());
        snapshotStale = false;
    }
    return snapshot;
}

// Contexts still open keep recording into nothing after a reset.
void RecordReset() {
    ++generation;
    docs.clear();
    snapshot.clear();
    snapshotStale = true;
}
