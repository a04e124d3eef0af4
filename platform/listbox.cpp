// The LISTBOX control: its own store of texts and selection flags, shown by a widget that
// paints only the visible rows, so that a million entries load and scroll fast. A sorted list
// with redraw switched off appends and sorts once when redraw comes back (or when asked).
#include "platform/window_qt.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <unordered_map>
#include <vector>

// An entry's text, kept in its list's text store: a pointer and a length, no allocation of
// its own, so that a list of millions of short entries costs little more than their bytes.
struct ListText {
    const char* p = "";
    uint32_t n = 0;
    const char* c_str() const { return p; }
    const char* data() const { return p; }
    size_t size() const { return n; }
    char operator[](size_t i) const { return p[i]; }
    operator std::string_view() const { return std::string_view(p, n); }
};

// Sixteen bytes an entry: its text and its selection flag (item data, which few lists use,
// is kept beside the entries).
struct ListBoxItem {
    const char* p = "";
    uint32_t n = 0;
    bool selected = false;
    ListText text() const { return ListText{p, n}; }
    void setText(ListText t) {
        p = t.p;
        n = t.n;
    }
};

static_assert(sizeof(ListBoxItem) == 16, "an entry is a pointer, a length and a flag");

// The texts of a list, one after another (each ended by a zero) in blocks that never move.
// A deleted entry's bytes stay until the list is emptied.
class TextStore {
  public:
    ListText add(const char* text) {
        size_t n = std::strlen(text);
        if (n > UINT32_MAX - 1) n = UINT32_MAX - 1;
        if (n + 1 > room_) {
            size_t size = std::max(kBlock, n + 1);
            blocks_.emplace_back(new char[size]);
            next_ = blocks_.back().get();
            // A text larger than a block has a block of its own; the block in use stays.
            room_ = size;
        }
        char* at = next_;
        std::memcpy(at, text, n);
        at[n] = 0;
        next_ += n + 1;
        room_ -= n + 1;
        return ListText{at, static_cast<uint32_t>(n)};
    }
    void clear() {
        blocks_.clear();
        blocks_.shrink_to_fit();
        next_ = nullptr;
        room_ = 0;
    }

  private:
    static constexpr size_t kBlock = 1 << 20;
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* next_ = nullptr;
    size_t room_ = 0;
};

struct ListBoxStore {
    // In blocks: a list that grows is never copied to a larger array.
    std::deque<ListBoxItem> items;
    TextStore texts;
    std::unordered_map<const char*, LPARAM> itemData; // by the entry's own text
    size_t sortedCount = 0; // items before this index are in order; the rest wait for a sort
    int selected = -1;      // single selection: the selected entry
    int caret = 0;
    std::vector<int> tabStops; // dialog units; empty: every 32
    // No selected entry stands before this index. Lets LB_GETSELITEMS skip the entries a
    // page-by-page print has already deselected; setSelected lowers it, and whatever moves
    // entries to lower indices (a delete, a sort, a reset) sets it back to 0.
    size_t firstSelectedHint = 0;
};

namespace {

// The order of a sorted list: alphabetical without regard to case for every letter, accented
// letters beside their base letter (É with E, Å with A, ß as ss), other characters by code
// point. Texts that differ only in accents stand unaccented first; texts that differ only in
// case stand in the order they came.
//
// Each character has a primary weight (its base letter in lower case; up to two for ß, æ, œ;
// none for a combining accent) and a secondary one (the character in lower case, accent kept).
// Texts compare by their primary weights first, then by their secondary ones.
struct Weights {
    uint32_t first = 0, second = 0; // primary weights, 0 for none
    uint32_t secondary = 0;
};

// Letters that have no decomposition into a base letter and an accent.
struct ExtraFold {
    char16_t letter, first, second;
};
const ExtraFold extraFolds[] = {
    {u'ß', u's', u's'}, {u'ẞ', u's', u's'}, {u'æ', u'a', u'e'}, {u'Æ', u'a', u'e'},
    {u'œ', u'o', u'e'}, {u'Œ', u'o', u'e'}, {u'ø', u'o', 0},    {u'Ø', u'o', 0},
    {u'đ', u'd', 0},    {u'Đ', u'd', 0},    {u'ð', u'd', 0},    {u'Ð', u'd', 0},
    {u'ħ', u'h', 0},    {u'Ħ', u'h', 0},    {u'ł', u'l', 0},    {u'Ł', u'l', 0},
    {u'ı', u'i', 0},    {u'ŧ', u't', 0},    {u'Ŧ', u't', 0},
};

// Accents are taken off Latin and Greek letters only (in Cyrillic, Й and Ё are letters of
// their own to many readers).
bool takesAccentsOff(uint32_t c) {
    return (c >= 0xC0 && c < 0x250) || (c >= 0x370 && c < 0x400) || (c >= 0x1E00 && c < 0x2000);
}

// The weights of every character of the Basic Multilingual Plane, made once from Qt's
// character tables: first | second << 16, and the secondary weight.
struct WeightTable {
    std::vector<uint32_t> primary;
    std::vector<char16_t> secondary;
    WeightTable() : primary(0x10000), secondary(0x10000) {
        for (uint32_t c = 0; c < 0x10000; ++c) {
            char32_t folded = QChar::toCaseFolded(static_cast<char32_t>(c));
            secondary[c] = static_cast<char16_t>(folded < 0x10000 ? folded : c);
            uint32_t base = c;
            if (QChar::category(static_cast<char32_t>(c)) == QChar::Mark_NonSpacing) {
                primary[c] = 0; // a combining accent weighs only in the second round
                continue;
            }
            while (takesAccentsOff(base) &&
                   QChar::decompositionTag(static_cast<char32_t>(base)) == QChar::Canonical) {
                QString d = QChar::decomposition(static_cast<char32_t>(base));
                if (d.isEmpty() || d[0].unicode() == base) break;
                base = d[0].unicode();
            }
            char32_t first = QChar::toCaseFolded(static_cast<char32_t>(base)), second = 0;
            for (const ExtraFold& e : extraFolds)
                if (e.letter == c) first = e.first, second = e.second;
            primary[c] = first < 0x10000 ? static_cast<uint32_t>(first | second << 16) : c;
        }
    }
};

const WeightTable& weightTable() {
    static const WeightTable table;
    return table;
}

// The next character of UTF-8 text at p (moved past it); a byte that starts no valid
// character stands for itself above the last code point.
uint32_t nextChar(const unsigned char*& p, const unsigned char* end) {
    unsigned char c = *p++;
    if (c < 0x80) return c;
    int need = c >= 0xC2 && c <= 0xDF   ? 1
               : c >= 0xE0 && c <= 0xEF ? 2
               : c >= 0xF0 && c <= 0xF4 ? 3
                                        : -1;
    uint32_t v = need == 1 ? c & 0x1F : need == 2 ? c & 0x0F : c & 0x07;
    if (need < 0 || end - p < need) return 0x110000 + c;
    for (int k = 0; k < need; ++k) {
        if ((p[k] & 0xC0) != 0x80) return 0x110000 + c;
        v = v << 6 | (p[k] & 0x3F);
    }
    // Overlong forms and surrogates are no characters.
    if ((need == 2 && (v < 0x800 || (v >= 0xD800 && v <= 0xDFFF))) ||
        (need == 3 && (v < 0x10000 || v > 0x10FFFF)))
        return 0x110000 + c;
    p += need;
    return v;
}

Weights weightsOf(uint32_t c) {
    Weights w;
    if (c < 0x10000) {
        const WeightTable& t = weightTable();
        w.first = t.primary[c] & 0xFFFF;
        w.second = t.primary[c] >> 16;
        w.secondary = t.secondary[c];
    } else if (c <= 0x10FFFF) {
        w.first = w.secondary = QChar::toCaseFolded(static_cast<char32_t>(c));
    } else {
        w.first = w.secondary = c;
    }
    return w;
}

// Walks the primary weights of a text, or (secondary) its secondary ones; 0 at its end.
struct WeightCursor {
    const unsigned char *p, *end;
    bool secondary;
    uint32_t pending = 0;
    uint32_t next() {
        if (pending) return std::exchange(pending, 0);
        while (p < end) {
            Weights w = weightsOf(nextChar(p, end));
            if (secondary) return w.secondary;
            if (w.first == 0) continue;
            pending = w.second;
            return w.first;
        }
        return 0;
    }
};

int compareWeights(std::string_view a, std::string_view b, size_t from, bool secondary) {
    auto pa = reinterpret_cast<const unsigned char*>(a.data()),
         pb = reinterpret_cast<const unsigned char*>(b.data());
    WeightCursor x{pa + from, pa + a.size(), secondary}, y{pb + from, pb + b.size(), secondary};
    for (;;) {
        uint32_t u = x.next(), v = y.next();
        if (u != v) return u < v ? -1 : 1;
        if (u == 0) return 0;
    }
}

// from: the first bytes of both texts are known to be ASCII and equal but for case.
int compareNoCase(std::string_view a, std::string_view b, size_t from = 0) {
    // The common start of plain ASCII that differs at most in case weighs the same in both
    // rounds: most comparisons end inside it.
    size_t n = std::min(a.size(), b.size()), i = std::min(from, n);
    for (; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 0x80 || y >= 0x80) break;
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return x < y ? -1 : 1;
    }
    if (i == n && i == a.size() && i == b.size()) return 0;
    int c = compareWeights(a, b, i, false);
    return c != 0 ? c : compareWeights(a, b, i, true);
}

bool lessNoCase(const ListBoxItem& a, const ListBoxItem& b) {
    return compareNoCase(a.text(), b.text()) < 0;
}

// The first 16 bytes of the primary weights of a text, in UTF-8, packed so that comparing the
// numbers compares those bytes (a shorter text pads with zeros, which sort first, as a shorter
// text does). UTF-8 keeps the order of what it encodes, so the keys keep the list's order.
struct SortKey {
    uint64_t high = 0, low = 0;
    uint32_t index = 0;
    bool ascii = false; // the text has 16 bytes or more, the first 16 of them ASCII
};

SortKey sortKeyOf(std::string_view t, uint32_t index) {
    SortKey k;
    k.index = index;
    unsigned char bytes[16 + 8] = {};
    size_t n = 0;
    auto put = [&](uint32_t w) {
        if (w < 0x80) {
            bytes[n++] = static_cast<unsigned char>(w);
        } else if (w < 0x800) {
            bytes[n++] = static_cast<unsigned char>(0xC0 | w >> 6);
            bytes[n++] = static_cast<unsigned char>(0x80 | (w & 0x3F));
        } else if (w < 0x10000) {
            bytes[n++] = static_cast<unsigned char>(0xE0 | w >> 12);
            bytes[n++] = static_cast<unsigned char>(0x80 | (w >> 6 & 0x3F));
            bytes[n++] = static_cast<unsigned char>(0x80 | (w & 0x3F));
        } else {
            bytes[n++] = static_cast<unsigned char>(0xF0 | w >> 18);
            bytes[n++] = static_cast<unsigned char>(0x80 | (w >> 12 & 0x3F));
            bytes[n++] = static_cast<unsigned char>(0x80 | (w >> 6 & 0x3F));
            bytes[n++] = static_cast<unsigned char>(0x80 | (w & 0x3F));
        }
    };
    auto p = reinterpret_cast<const unsigned char*>(t.data()), end = p + t.size();
    k.ascii = t.size() >= 16;
    while (n < 16 && p < end) {
        if (*p < 0x80) { // plain ASCII: the letter in lower case
            unsigned char c = *p++;
            bytes[n++] = c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c;
            continue;
        }
        k.ascii = false;
        Weights w = weightsOf(nextChar(p, end));
        if (w.first) put(w.first);
        if (w.second) put(w.second);
    }
    for (size_t i = 0; i < 16; ++i)
        (i < 8 ? k.high : k.low) = ((i < 8 ? k.high : k.low) << 8) | bytes[i];
    return k;
}

// Sorts items[from, to) in the list's order, equal texts kept in the order they came: most
// comparisons are two integer compares instead of a walk over two texts.
void sortRange(std::deque<ListBoxItem>& items, size_t from, size_t to) {
    size_t n = to - from;
    std::vector<SortKey> keys(n);
    for (size_t i = 0; i < n; ++i)
        keys[i] = sortKeyOf(items[from + i].text(), static_cast<uint32_t>(i));
    std::sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) {
        if (a.high != b.high) return a.high < b.high;
        if (a.low != b.low) return a.low < b.low;
        // Equal keys: the first 16 bytes of the primary weights match, and when both texts
        // start with 16 ASCII bytes, those bytes match but for case.
        int c = compareNoCase(items[from + a.index].text(), items[from + b.index].text(),
                              a.ascii && b.ascii ? 16 : 0);
        return c != 0 ? c < 0 : a.index < b.index;
    });
    // The entries take their places along the cycles of the order, in place: no second copy
    // of the list.
    std::vector<bool> placed(n);
    for (size_t i = 0; i < n; ++i) {
        if (placed[i]) continue;
        ListBoxItem held = items[from + i];
        size_t j = i;
        for (;;) {
            size_t k = keys[j].index;
            placed[j] = true;
            if (k == i) {
                items[from + j] = held;
                break;
            }
            items[from + j] = items[from + k];
            j = k;
        }
    }
}

bool isMulti(HWND h) { return (h->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
bool isSorted(HWND h) { return (h->style & LBS_SORT) != 0; }

class ListBoxWidget : public QAbstractScrollArea {
  public:
    ListBoxWidget(HWND h, QWidget* parent) : QAbstractScrollArea(parent), hwnd(h) {
        setFrameShape((h->style & WS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
        setVerticalScrollBarPolicy((h->style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded
                                                           : Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFocusPolicy(Qt::StrongFocus);
        viewport()->setBackgroundRole(QPalette::Base);
        viewport()->setAutoFillBackground(true);
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
                [this] { viewport()->update(); });
    }
    int rowHeight() const { return std::max(1, fontMetrics().height()); }
    int pageRows() const { return std::max(1, viewport()->height() / rowHeight()); }
    void refresh() {
        if (!isLiveWindow(hwnd) || !hwnd->redraw) return;
        int count = static_cast<int>(hwnd->listbox->items.size());
        verticalScrollBar()->setRange(0, std::max(0, count - pageRows()));
        verticalScrollBar()->setPageStep(pageRows());
        viewport()->update();
    }

  protected:
    void resizeEvent(QResizeEvent* e) override {
        QAbstractScrollArea::resizeEvent(e);
        refresh();
    }
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent*) override {} // keys arrive as messages
    void mousePressEvent(QMouseEvent*) override {}
    void wheelEvent(QWheelEvent* e) override { QAbstractScrollArea::wheelEvent(e); }

  private:
    HWND hwnd;
};

ListBoxWidget* widgetOf(HWND h) { return static_cast<ListBoxWidget*>(h->frame.data()); }

void ensureSorted(HWND h) {
    ListBoxStore* s = h->listbox;
    if (s->sortedCount >= s->items.size()) return;
    // A long tail is sorted in two halves, each merged in as it is done: the sort keys of half
    // the entries at a time.
    size_t tail = s->items.size() - s->sortedCount;
    size_t step = tail <= (1u << 20) ? tail : (tail + 1) / 2;
    while (s->sortedCount < s->items.size()) {
        size_t end = std::min(s->items.size(), s->sortedCount + step);
        sortRange(s->items, s->sortedCount, end);
        auto mid = s->items.begin() + static_cast<std::ptrdiff_t>(s->sortedCount);
        std::inplace_merge(s->items.begin(), mid,
                           s->items.begin() + static_cast<std::ptrdiff_t>(end), lessNoCase);
        s->sortedCount = end;
    }
    s->firstSelectedHint = 0;
    s->sortedCount = s->items.size();
    if (!isMulti(h)) {
        s->selected = -1;
        for (size_t i = 0; i < s->items.size(); ++i)
            if (s->items[i].selected) s->selected = static_cast<int>(i);
    }
}

void refresh(HWND h) {
    if (h->frame) widgetOf(h)->refresh();
}

int pixelsPerDialogUnitX4(HWND h) {
    // Tab stops are in dialog units of the dialog that holds the list, else of the list's font.
    if (h->parent && h->parent->isDialog && h->parent->baseUnitX > 0) return h->parent->baseUnitX;
    QFontMetrics fm(h->frame ? h->frame->font() : QApplication::font());
    int w = fm.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return (w / 26 + 1) / 2;
}

// The x of the next tab stop after x (pixels from the text's start).
int nextTabStop(HWND h, int x) {
    int unit = pixelsPerDialogUnitX4(h);
    const std::vector<int>& stops = h->listbox->tabStops;
    auto px = [unit](int du) { return du * unit / 4; };
    if (stops.size() <= 1) {
        int step = px(stops.empty() ? 32 : stops[0]);
        if (step <= 0) return x + 1;
        return (x / step + 1) * step;
    }
    for (int s : stops)
        if (px(s) > x) return px(s);
    int step = px(stops.back() - stops[stops.size() - 2]);
    if (step <= 0) return x + 1;
    int last = px(stops.back());
    return last + ((x - last) / step + 1) * step;
}

void ListBoxWidget::paintEvent(QPaintEvent*) {
    if (!isLiveWindow(hwnd)) return;
    ensureSorted(hwnd);
    QPainter p(viewport());
    ListBoxStore* s = hwnd->listbox;
    int rh = rowHeight();
    int top = verticalScrollBar()->value();
    int count = static_cast<int>(s->items.size());
    int rows = viewport()->height() / rh + 1;
    bool tabs = (hwnd->style & LBS_USETABSTOPS) != 0;
    const QPalette& pal = palette();
    bool enabled = isEnabled();
    for (int r = 0; r < rows && top + r < count; ++r) {
        const ListBoxItem& item = s->items[static_cast<size_t>(top + r)];
        QRect row(0, r * rh, viewport()->width(), rh);
        bool sel = item.selected;
        if (sel) p.fillRect(row, pal.color(QPalette::Highlight));
        p.setPen(pal.color(enabled ? QPalette::Active : QPalette::Disabled,
                           sel ? QPalette::HighlightedText : QPalette::Text));
        int x = 2;
        QString text = fromApp(item.p);
        const QStringList parts = text.split(QLatin1Char('\t'));
        for (int i = 0; i < parts.size(); ++i) {
            if (i > 0)
                x = tabs ? 2 + nextTabStop(hwnd, x - 2) : x + fontMetrics().horizontalAdvance(' ');
            p.drawText(QRect(x, row.top(), std::max(0, row.width() - x), rh),
                       Qt::AlignLeft | Qt::AlignVCenter, parts[i]);
            x += fontMetrics().horizontalAdvance(parts[i]);
        }
        if (hasFocus() && top + r == s->caret && isMulti(hwnd)) {
            p.setPen(QPen(pal.color(QPalette::Text), 1, Qt::DotLine));
            p.drawRect(row.adjusted(0, 0, -1, -1));
        }
    }
}

void scrollIntoView(HWND h, int index) {
    if (!h->frame || index < 0) return;
    ListBoxWidget* w = widgetOf(h);
    QScrollBar* sb = w->verticalScrollBar();
    refresh(h);
    if (index < sb->value())
        sb->setValue(index);
    else if (index >= sb->value() + w->pageRows())
        sb->setValue(index - w->pageRows() + 1);
}

bool validIndex(HWND h, WPARAM index) {
    return static_cast<size_t>(index) < h->listbox->items.size();
}

// The one place that changes an entry's selection flag, keeping firstSelectedHint true.
void setSelected(ListBoxStore* s, size_t index, bool on) {
    s->items[index].selected = on;
    if (on) s->firstSelectedHint = std::min(s->firstSelectedHint, index);
}

// Single selection: selects index (-1: none); true when it changed.
bool selectSingle(HWND h, int index) {
    ListBoxStore* s = h->listbox;
    if (s->selected == index) return false;
    if (s->selected >= 0 && static_cast<size_t>(s->selected) < s->items.size())
        setSelected(s, static_cast<size_t>(s->selected), false);
    s->selected = index;
    if (index >= 0) {
        setSelected(s, static_cast<size_t>(index), true);
        s->caret = index;
    }
    return true;
}

int findPrefix(HWND h, int start, const char* text, bool exact) {
    ListBoxStore* s = h->listbox;
    int n = static_cast<int>(s->items.size());
    if (!text || n == 0) return LB_ERR;
    std::string_view key = text;
    for (int k = 1; k <= n; ++k) {
        int i = ((start < 0 ? -1 : start) + k) % n;
        std::string_view t = s->items[static_cast<size_t>(i)].text();
        if (exact ? compareNoCase(t, key) == 0
                  : (t.size() >= key.size() && compareNoCase(t.substr(0, key.size()), key) == 0))
            return i;
    }
    return LB_ERR;
}

LRESULT addString(HWND h, const char* text, bool insert, int at) {
    ListBoxStore* s = h->listbox;
    ListBoxItem item;
    item.setText(s->texts.add(text ? text : ""));
    int index;
    if (!insert && isSorted(h)) {
        if (h->redraw && s->sortedCount == s->items.size()) {
            auto pos = std::upper_bound(s->items.begin(), s->items.end(), item, lessNoCase);
            index = static_cast<int>(pos - s->items.begin());
            s->items.insert(pos, std::move(item));
            s->sortedCount = s->items.size();
        } else {
            // Redraw is off: the sort waits until the list is shown or read.
            index = static_cast<int>(s->items.size());
            s->items.push_back(std::move(item));
        }
    } else {
        ensureSorted(h);
        if (at < 0 || static_cast<size_t>(at) > s->items.size())
            at = static_cast<int>(s->items.size());
        index = at;
        s->items.insert(s->items.begin() + at, std::move(item));
        s->sortedCount = s->items.size();
    }
    if (!isMulti(h) && s->selected >= index && s->sortedCount == s->items.size()) ++s->selected;
    refresh(h);
    return index;
}

// A key typed in the list: arrows move, Space toggles in a multiple-selection list.
void listKey(HWND h, int vk) {
    ListBoxStore* s = h->listbox;
    int n = static_cast<int>(s->items.size());
    if (n == 0) return;
    int page = h->frame ? widgetOf(h)->pageRows() : 1;
    int to = s->caret;
    switch (vk) {
    case VK_UP: to = s->caret - 1; break;
    case VK_DOWN: to = s->caret + 1; break;
    case VK_PRIOR: to = s->caret - page; break;
    case VK_NEXT: to = s->caret + page; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
    case VK_SPACE:
        if (isMulti(h)) {
            size_t at = static_cast<size_t>(s->caret);
            setSelected(s, at, !s->items[at].selected);
            refresh(h);
            if (h->style & LBS_NOTIFY) notifyParent(h, LBN_SELCHANGE);
        }
        return;
    default: return;
    }
    to = std::clamp(to, 0, n - 1);
    s->caret = to;
    scrollIntoView(h, to);
    if (!isMulti(h) && selectSingle(h, to) && (h->style & LBS_NOTIFY))
        notifyParent(h, LBN_SELCHANGE);
    refresh(h);
}

} // namespace

QWidget* createListBoxWidget(HWND h, QWidget* parent) {
    h->listbox = new ListBoxStore;
    auto* w = new ListBoxWidget(h, parent);
    h->frame = w;
    return w;
}

void destroyListBox(HWND h) {
    delete h->listbox;
    h->listbox = nullptr;
}

int listboxIndexAt(HWND h, int y) {
    if (!isLiveWindow(h) || !h->listbox || !h->frame) return -1;
    ensureSorted(h);
    ListBoxWidget* w = widgetOf(h);
    int i = w->verticalScrollBar()->value() + y / w->rowHeight();
    return i >= 0 && static_cast<size_t>(i) < h->listbox->items.size() ? i : -1;
}

bool listboxUserClick(HWND h, int index, bool doubleClick) {
    ListBoxStore* s = h->listbox;
    if (!s || index < 0 || static_cast<size_t>(index) >= s->items.size()) return false;
    bool changed;
    if (isMulti(h)) {
        s->caret = index;
        if (doubleClick)
            changed = false;
        else {
            size_t at = static_cast<size_t>(index);
            setSelected(s, at, !s->items[at].selected);
            changed = true;
        }
    } else {
        changed = selectSingle(h, index);
    }
    refresh(h);
    return changed;
}

namespace {

// ---- one function per message --------------------------------------------------------------

LRESULT deleteString(HWND h, WPARAM index) {
    ListBoxStore* s = h->listbox;
    if (!validIndex(h, index)) return LB_ERR;
    int i = static_cast<int>(index);
    s->itemData.erase(s->items[static_cast<size_t>(i)].p);
    s->items.erase(s->items.begin() + i);
    s->sortedCount = s->items.size();
    s->firstSelectedHint = 0;
    if (s->selected == i)
        s->selected = -1;
    else if (s->selected > i)
        --s->selected;
    if (s->caret >= static_cast<int>(s->items.size()))
        s->caret = std::max(0, static_cast<int>(s->items.size()) - 1);
    refresh(h);
    return static_cast<LRESULT>(s->items.size());
}

LRESULT resetContent(HWND h) {
    ListBoxStore* s = h->listbox;
    s->items.clear();
    s->items.shrink_to_fit();
    s->texts.clear();
    s->itemData.clear();
    s->sortedCount = 0;
    s->selected = -1;
    s->caret = 0;
    s->firstSelectedHint = 0;
    if (h->frame) widgetOf(h)->verticalScrollBar()->setValue(0);
    refresh(h);
    return 0;
}

LRESULT getText(HWND h, WPARAM index, char* buf) {
    if (!validIndex(h, index)) return LB_ERR;
    ListText t = h->listbox->items[index].text();
    if (buf) std::memcpy(buf, t.c_str(), t.size() + 1);
    return static_cast<LRESULT>(t.size());
}

LRESULT getTextLength(HWND h, WPARAM index) {
    return validIndex(h, index) ? static_cast<LRESULT>(h->listbox->items[index].n) : LB_ERR;
}

LRESULT getItemData(HWND h, WPARAM index) {
    if (!validIndex(h, index)) return LB_ERR;
    auto it = h->listbox->itemData.find(h->listbox->items[index].p);
    return it == h->listbox->itemData.end() ? 0 : it->second;
}

LRESULT setItemData(HWND h, WPARAM index, LPARAM data) {
    if (!validIndex(h, index)) return LB_ERR;
    h->listbox->itemData[h->listbox->items[index].p] = data;
    return 0;
}

LRESULT setCurrentSelection(HWND h, WPARAM index) {
    if (isMulti(h)) return LB_ERR;
    int i = static_cast<int>(static_cast<intptr_t>(index));
    if (i == -1) {
        selectSingle(h, -1);
        refresh(h);
        return LB_ERR;
    }
    if (!validIndex(h, index)) return LB_ERR;
    selectSingle(h, i);
    scrollIntoView(h, i);
    refresh(h);
    return i;
}

LRESULT getCurrentSelection(HWND h) {
    ListBoxStore* s = h->listbox;
    if (isMulti(h)) return s->items.empty() ? LB_ERR : s->caret;
    return s->selected >= 0 ? s->selected : LB_ERR;
}

// Multiple selection: entry index, or every entry for a full -1, selected or not.
LRESULT setSelection(HWND h, bool on, LPARAM index) {
    ListBoxStore* s = h->listbox;
    if (!isMulti(h)) return LB_ERR;
    int i = static_cast<int>(static_cast<int32_t>(index));
    if (i == -1) {
        for (size_t k = 0; k < s->items.size(); ++k)
            setSelected(s, k, on);
    } else {
        if (i < 0 || static_cast<size_t>(i) >= s->items.size()) return LB_ERR;
        setSelected(s, static_cast<size_t>(i), on);
        s->caret = i;
    }
    refresh(h);
    return 0;
}

LRESULT getSelection(HWND h, WPARAM index) {
    return validIndex(h, index) ? (h->listbox->items[index].selected ? 1 : 0) : LB_ERR;
}

LRESULT getSelectionCount(HWND h) {
    if (!isMulti(h)) return LB_ERR;
    LRESULT n = 0;
    for (const ListBoxItem& item : h->listbox->items)
        n += item.selected ? 1 : 0;
    return n;
}

// The indices of up to max selected entries, from the first selected one.
LRESULT getSelectedItems(HWND h, WPARAM max, int* out) {
    ListBoxStore* s = h->listbox;
    if (!isMulti(h)) return LB_ERR;
    size_t n = 0;
    size_t from = std::min(s->firstSelectedHint, s->items.size());
    while (from < s->items.size() && !s->items[from].selected)
        ++from;
    s->firstSelectedHint = from;
    for (size_t i = from; i < s->items.size() && n < static_cast<size_t>(max); ++i)
        if (s->items[i].selected) {
            if (out) out[n] = static_cast<int>(i);
            ++n;
        }
    return static_cast<LRESULT>(n);
}

LRESULT setTabStops(HWND h, WPARAM count, const int* stops) {
    ListBoxStore* s = h->listbox;
    s->tabStops.clear();
    for (WPARAM i = 0; stops && i < count; ++i)
        s->tabStops.push_back(stops[i]);
    refresh(h);
    return TRUE;
}

LRESULT selectString(HWND h, WPARAM start, const char* text) {
    int i = findPrefix(h, static_cast<int>(static_cast<int16_t>(start)), text, false);
    if (i == LB_ERR || isMulti(h)) return LB_ERR;
    selectSingle(h, i);
    scrollIntoView(h, i);
    refresh(h);
    return i;
}

LRESULT setTopIndex(HWND h, WPARAM index) {
    if (!validIndex(h, index)) return LB_ERR;
    if (h->frame) widgetOf(h)->verticalScrollBar()->setValue(static_cast<int>(index));
    return 0;
}

LRESULT getTopIndex(HWND h) { return h->frame ? widgetOf(h)->verticalScrollBar()->value() : 0; }

// With redraw back on, the entries added meanwhile are sorted in and the list is shown.
LRESULT setRedraw(HWND h, bool on) {
    h->redraw = on;
    if (on) {
        ensureSorted(h);
        refresh(h);
    }
    return 0;
}

// A printable character moves to the next entry that starts with it.
void typedCharacter(HWND h, WPARAM code) {
    ListBoxStore* s = h->listbox;
    if (code < 0x20 || code > 0x7e) return;
    char key[2] = {static_cast<char>(code), 0};
    int i = findPrefix(h, s->caret, key, false);
    if (i == LB_ERR) return;
    s->caret = i;
    scrollIntoView(h, i);
    if (!isMulti(h) && selectSingle(h, i) && (h->style & LBS_NOTIFY))
        notifyParent(h, LBN_SELCHANGE);
    refresh(h);
}

} // namespace

LRESULT listboxProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!isLiveWindow(h) || !h->listbox) return DefWindowProc(h, message, wParam, lParam);
    if (message != LB_ADDSTRING && message != WM_SETREDRAW && message >= LB_ADDSTRING &&
        message <= LB_SETITEMDATA)
        ensureSorted(h);
    const char* text = reinterpret_cast<const char*>(lParam);
    switch (message) {
    case LB_ADDSTRING: return addString(h, text, false, -1);
    case LB_INSERTSTRING:
        return addString(h, text, true, static_cast<int>(static_cast<intptr_t>(wParam)));
    case LB_DELETESTRING: return deleteString(h, wParam);
    case LB_RESETCONTENT: return resetContent(h);
    case LB_GETCOUNT: return static_cast<LRESULT>(h->listbox->items.size());
    case LB_GETTEXT: return getText(h, wParam, reinterpret_cast<char*>(lParam));
    case LB_GETTEXTLEN: return getTextLength(h, wParam);
    case LB_GETITEMDATA: return getItemData(h, wParam);
    case LB_SETITEMDATA: return setItemData(h, wParam, lParam);
    case LB_SETCURSEL: return setCurrentSelection(h, wParam);
    case LB_GETCURSEL: return getCurrentSelection(h);
    case LB_SETSEL: return setSelection(h, wParam != 0, lParam);
    case LB_GETSEL: return getSelection(h, wParam);
    case LB_GETSELCOUNT: return getSelectionCount(h);
    case LB_GETSELITEMS: return getSelectedItems(h, wParam, reinterpret_cast<int*>(lParam));
    case LB_SETTABSTOPS: return setTabStops(h, wParam, reinterpret_cast<const int*>(lParam));
    case LB_FINDSTRING:
        return findPrefix(h, static_cast<int>(static_cast<int16_t>(wParam)), text, false);
    case LB_FINDSTRINGEXACT:
        return findPrefix(h, static_cast<int>(static_cast<int16_t>(wParam)), text, true);
    case LB_SELECTSTRING: return selectString(h, wParam, text);
    case LB_SETTOPINDEX: return setTopIndex(h, wParam);
    case LB_GETTOPINDEX: return getTopIndex(h);
    case WM_SETREDRAW: return setRedraw(h, wParam != 0);
    case WM_KEYDOWN: listKey(h, static_cast<int>(wParam)); return 0;
    case WM_CHAR: typedCharacter(h, wParam); return 0;
    case WM_CREATE:
    case WM_DESTROY:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_KEYUP: return 0;
    default: return DefWindowProc(h, message, wParam, lParam);
    }
}
