// The LISTBOX control: its own store of texts and selection flags, shown by a widget that
// paints only the visible rows, so that a million entries load and scroll fast. A sorted list
// with redraw switched off appends and sorts once when redraw comes back (or when asked).
#include "platform/window_qt.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct ListBoxItem {
    std::string text;
    LPARAM data = 0;
    bool selected = false;
};

struct ListBoxStore {
    std::vector<ListBoxItem> items;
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

// The order of a sorted list: by bytes, letters without regard to case.
int compareNoCase(const std::string& a, const std::string& b, size_t from = 0) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = from; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool lessNoCase(const ListBoxItem& a, const ListBoxItem& b) {
    return compareNoCase(a.text, b.text) < 0;
}

// The first 16 bytes of a text, letters in lower case, packed so that comparing the numbers
// compares those bytes in the order of compareNoCase (a shorter text pads with zeros, which
// sort first, as a shorter text does).
struct SortKey {
    uint64_t high = 0, low = 0;
    uint32_t index = 0;
};

SortKey sortKeyOf(const std::string& t, uint32_t index) {
    SortKey k;
    k.index = index;
    for (size_t i = 0; i < 16; ++i) {
        unsigned char c = i < t.size() ? static_cast<unsigned char>(t[i]) : 0;
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
        uint64_t& word = i < 8 ? k.high : k.low;
        word = (word << 8) | c;
    }
    return k;
}

// Sorts items[from..] in the list's order, equal texts kept in the order they came: most
// comparisons are two integer compares instead of a walk over two texts.
void sortTail(std::vector<ListBoxItem>& items, size_t from) {
    size_t n = items.size() - from;
    std::vector<SortKey> keys(n);
    for (size_t i = 0; i < n; ++i) keys[i] = sortKeyOf(items[from + i].text, static_cast<uint32_t>(i));
    std::sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) {
        if (a.high != b.high) return a.high < b.high;
        if (a.low != b.low) return a.low < b.low;
        // Equal keys: the first 16 bytes match (or both texts ended within them).
        int c = compareNoCase(items[from + a.index].text, items[from + b.index].text, 16);
        return c != 0 ? c < 0 : a.index < b.index;
    });
    std::vector<ListBoxItem> sorted;
    sorted.reserve(n);
    for (const SortKey& k : keys) sorted.push_back(std::move(items[from + k.index]));
    std::move(sorted.begin(), sorted.end(), items.begin() + static_cast<std::ptrdiff_t>(from));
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
    sortTail(s->items, s->sortedCount);
    auto mid = s->items.begin() + static_cast<std::ptrdiff_t>(s->sortedCount);
    std::inplace_merge(s->items.begin(), mid, s->items.end(), lessNoCase);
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
        QString text = fromApp(item.text.c_str());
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
    std::string key = text;
    for (int k = 1; k <= n; ++k) {
        int i = ((start < 0 ? -1 : start) + k) % n;
        const std::string& t = s->items[static_cast<size_t>(i)].text;
        if (exact ? compareNoCase(t, key) == 0
                  : (t.size() >= key.size() && compareNoCase(t.substr(0, key.size()), key) == 0))
            return i;
    }
    return LB_ERR;
}

LRESULT addString(HWND h, const char* text, bool insert, int at) {
    ListBoxStore* s = h->listbox;
    ListBoxItem item;
    item.text = text ? text : "";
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
    const std::string& t = h->listbox->items[index].text;
    if (buf) std::memcpy(buf, t.c_str(), t.size() + 1);
    return static_cast<LRESULT>(t.size());
}

LRESULT getTextLength(HWND h, WPARAM index) {
    return validIndex(h, index) ? static_cast<LRESULT>(h->listbox->items[index].text.size()) : LB_ERR;
}

LRESULT getItemData(HWND h, WPARAM index) {
    return validIndex(h, index) ? h->listbox->items[index].data : LB_ERR;
}

LRESULT setItemData(HWND h, WPARAM index, LPARAM data) {
    if (!validIndex(h, index)) return LB_ERR;
    h->listbox->items[index].data = data;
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
        for (size_t k = 0; k < s->items.size(); ++k) setSelected(s, k, on);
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
    while (from < s->items.size() && !s->items[from].selected) ++from;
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
    if (!isMulti(h) && selectSingle(h, i) && (h->style & LBS_NOTIFY)) notifyParent(h, LBN_SELCHANGE);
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
    case LB_INSERTSTRING: return addString(h, text, true, static_cast<int>(static_cast<intptr_t>(wParam)));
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
    case LB_FINDSTRING: return findPrefix(h, static_cast<int>(static_cast<int16_t>(wParam)), text, false);
    case LB_FINDSTRINGEXACT: return findPrefix(h, static_cast<int>(static_cast<int16_t>(wParam)), text, true);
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
