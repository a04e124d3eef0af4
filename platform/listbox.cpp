// The LISTBOX control: its own store of texts and selection flags, shown by a widget that
// paints only the visible rows, so that a million entries load and scroll fast. A sorted list
// with redraw switched off appends and sorts once when redraw comes back (or when asked).
#include "platform/listbox_store.h"
#include "platform/window_qt.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Handles the list's window messages by changing the store behind h->listbox and then asking the
// widget to show the result. The widget holds no entries: it paints rows from the store, with its
// scroll bar's value as the top row. Entries past sortedCount have been appended but not yet
// sorted, so code that uses an index calls ensureSorted first. The selection lives in a flag for
// each entry, and a single-selection list also keeps the index in selected; both must change
// together. The caret is the entry that keys start from.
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
        // The scroll bar counts rows, not pixels, and painting starts at the row it names, so a
        // new value means a new picture.
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
                [this] { viewport()->update(); });
    }
    // The font's row height, kept until the font changes: a list filled with many entries asks
    // for it at every entry.
    int rowHeight() const {
        // Zero means not measured yet. The minimum of 1 keeps the divisions by row height valid
        // for any font.
        if (rowHeight_ <= 0) rowHeight_ = std::max(1, fontMetrics().height());
        return rowHeight_;
    }
    // Whole rows that fit: a view 100 pixels high with rows of 16 gives 6. At least 1, so paging
    // moves even in a tiny list.
    int pageRows() const { return std::max(1, viewport()->height() / rowHeight()); }
    void refresh() {
        // With redraw off neither the range nor the picture is touched, which keeps bulk loading
        // cheap; setRedraw catches up later.
        if (!isLiveWindow(hwnd) || !hwnd->redraw) return;
        int count = static_cast<int>(hwnd->listbox->size());
        // The largest top row is the one that puts the last entry at the bottom: 100 entries with
        // 10 visible give a range of 0 to 90.
        verticalScrollBar()->setRange(0, std::max(0, count - pageRows()));
        verticalScrollBar()->setPageStep(pageRows());
        viewport()->update();
    }

  protected:
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::FontChange) rowHeight_ = 0;
        QAbstractScrollArea::changeEvent(e);
    }
    void resizeEvent(QResizeEvent* e) override {
        QAbstractScrollArea::resizeEvent(e);
        // A new height changes how many rows fit, and with it the scroll range.
        refresh();
    }
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent*) override {} // keys arrive as messages
    // Empty on purpose in the same way: a click selects through listboxUserClick.
    void mousePressEvent(QMouseEvent*) override {}
    void wheelEvent(QWheelEvent* e) override { QAbstractScrollArea::wheelEvent(e); }

  private:
    HWND hwnd;
    mutable int rowHeight_ = 0;
};

// An unchecked cast: callers test h->frame first, and it must hold the widget made by
// createListBoxWidget.
ListBoxWidget* widgetOf(HWND h) { return static_cast<ListBoxWidget*>(h->frame.data()); }

void ensureSorted(HWND h) {
    ListBoxStore* s = h->listbox;
    if (s->sortedCount >= s->size()) return;
    // The entries added since the last sort go into their places; equal texts keep their order.
    s->sort();
    // Sorting moves entries, so the old hint may lie past a selected one. Zero is a correct, if
    // slow, starting point.
    s->firstSelectedHint = 0;
    if (!isMulti(h)) {
        // The index of the selected entry may have changed too, so it is found again from the
        // flags.
        s->selected = -1;
        for (size_t i = 0; i < s->size(); ++i)
            if (s->isSelected(i)) s->selected = static_cast<int>(i);
    }
}

void refresh(HWND h) {
    if (h->frame) widgetOf(h)->refresh();
}

int pixelsPerDialogUnitX4(HWND h) {
    // Tab stops are in dialog units of the dialog that holds the list, else of the list's font.
    if (h->parent && h->parent->isDialog && h->parent->baseUnitX > 0) return h->parent->baseUnitX;
    // Measures the 52 letters and returns their average width, rounded: a total of 390 gives (15 +
    // 1) / 2 = 8. The result is the width of four dialog units.
    QFontMetrics fm(h->frame ? h->frame->font() : QApplication::font());
    int w = fm.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return (w / 26 + 1) / 2;
}

// The x of the next tab stop after x (pixels from the text's start).
int nextTabStop(HWND h, int x) {
    int unit = pixelsPerDialogUnitX4(h);
    const std::vector<int>& stops = h->listbox->tabStops;
    // With a unit of 8, a stop at 32 dialog units lies at 32 * 8 / 4 = 64 pixels.
    auto px = [unit](int du) { return du * unit / 4; };
    if (stops.size() <= 1) {
        // With no stop, or just one, the stops repeat at a fixed step. For a step of 64, x = 0
        // gives 64 and x = 64 gives 128: the result is past x even when x is on a stop.
        int step = px(stops.empty() ? 32 : stops[0]);
        // Avoids a division by zero and still moves on, so two columns do not start at the same
        // place.
        if (step <= 0) return x + 1;
        return (x / step + 1) * step;
    }
    // Takes the first stop beyond x, which relies on the stops being in rising order.
    for (int s : stops)
        if (px(s) > x) return px(s);
    // Past the last stop the distance between the last two repeats. Stops at 40 and 100 pixels
    // give a step of 60, so x = 130 goes to 160 and x = 170 to 220.
    int step = px(stops.back() - stops[stops.size() - 2]);
    if (step <= 0) return x + 1;
    int last = px(stops.back());
    return last + ((x - last) / step + 1) * step;
}

void ListBoxWidget::paintEvent(QPaintEvent*) {
    if (!isLiveWindow(hwnd)) return;
    // A paint can come while added entries still wait to be sorted; rows must not appear in their
    // temporary places.
    ensureSorted(hwnd);
    QPainter p(viewport());
    ListBoxStore* s = hwnd->listbox;
    int rh = rowHeight();
    int top = verticalScrollBar()->value();
    int count = static_cast<int>(s->size());
    // One more than the full rows, for the row cut off at the bottom edge.
    int rows = viewport()->height() / rh + 1;
    bool tabs = (hwnd->style & LBS_USETABSTOPS) != 0;
    const QPalette& pal = palette();
    bool enabled = isEnabled();
    for (int r = 0; r < rows && top + r < count; ++r) {
        size_t item = static_cast<size_t>(top + r);
        QRect row(0, r * rh, viewport()->width(), rh);
        bool sel = s->isSelected(item);
        if (sel) p.fillRect(row, pal.color(QPalette::Highlight));
        p.setPen(pal.color(enabled ? QPalette::Active : QPalette::Disabled,
                           sel ? QPalette::HighlightedText : QPalette::Text));
        // The text starts 2 pixels in. Tab stops count from the text's start, which is why the
        // margin is taken off before nextTabStop and added again after it.
        int x = 2;
        QString text = fromApp(s->text(item));
        const QStringList parts = text.split(QLatin1Char('\t'));
        // Each part after the first follows a tab character. Without the tab stop style, that tab
        // is as wide as one space.
        for (int i = 0; i < parts.size(); ++i) {
            if (i > 0)
                x = tabs ? 2 + nextTabStop(hwnd, x - 2) : x + fontMetrics().horizontalAdvance(' ');
            p.drawText(QRect(x, row.top(), std::max(0, row.width() - x), rh),
                       Qt::AlignLeft | Qt::AlignVCenter, parts[i]);
            x += fontMetrics().horizontalAdvance(parts[i]);
        }
        // Dotted frame for the keyboard position. A single-selection list does without it, since
        // there the selection follows the caret.
        if (hasFocus() && top + r == s->caret && isMulti(hwnd)) {
            p.setPen(QPen(pal.color(QPalette::Text), 1, Qt::DotLine));
            // A one pixel outline is drawn one pixel beyond the rectangle's width and height, so
            // it is shrunk to stay within the row.
            p.drawRect(row.adjusted(0, 0, -1, -1));
        }
    }
}

void scrollIntoView(HWND h, int index) {
    if (!h->frame || index < 0) return;
    ListBoxWidget* w = widgetOf(h);
    QScrollBar* sb = w->verticalScrollBar();
    // Brings the scroll range up to date first; otherwise the bar would cut a value for a newly
    // added entry back to the old range.
    refresh(h);
    if (index < sb->value())
        sb->setValue(index);
    else if (index >= sb->value() + w->pageRows())
        sb->setValue(index - w->pageRows() + 1);
}

// A negative index turns into a huge unsigned value, so this one comparison refuses it as well.
bool validIndex(HWND h, WPARAM index) { return static_cast<size_t>(index) < h->listbox->size(); }

// The one place that changes an entry's selection flag, keeping firstSelectedHint true.
void setSelected(ListBoxStore* s, size_t index, bool on) {
    s->setFlag(index, on);
    // The rule is that no selected entry lies before the hint. Clearing a flag keeps that true, so
    // the hint is moved just when selecting: with a hint of 5, selecting entry 2 makes it 2.
    if (on) s->firstSelectedHint = std::min(s->firstSelectedHint, index);
}

// Single selection: selects index (-1: none); true when it changed.
bool selectSingle(HWND h, int index) {
    // The caller must have checked that index is -1 or an existing entry. The result lets callers
    // notify the parent for real changes alone.
    ListBoxStore* s = h->listbox;
    if (s->selected == index) return false;
    if (s->selected >= 0 && static_cast<size_t>(s->selected) < s->size())
        setSelected(s, static_cast<size_t>(s->selected), false);
    s->selected = index;
    // Clearing the selection leaves the caret where it was, so the keys carry on from there.
    if (index >= 0) {
        setSelected(s, static_cast<size_t>(index), true);
        s->caret = index;
    }
    return true;
}

// Searches from the entry after start, wraps round, and tries start itself last: with 5 entries
// and start 3 the order is 4, 0, 1, 2, 3. Any negative start begins at entry 0.
int findPrefix(HWND h, int start, const char* text, bool exact) {
    ListBoxStore* s = h->listbox;
    int n = static_cast<int>(s->size());
    if (!text || n == 0) return LB_ERR;
    std::string_view key = text;
    for (int k = 1; k <= n; ++k) {
        int i = ((start < 0 ? -1 : start) + k) % n;
        std::string_view t = s->text(static_cast<size_t>(i));
        if (exact
                ? listCompareNoCase(t, key) == 0
                : (t.size() >= key.size() && listCompareNoCase(t.substr(0, key.size()), key) == 0))
            return i;
    }
    return LB_ERR;
}

// Entries are placed in one of three ways: sorted in at once, appended to be sorted later, or put
// at a given position. The returned index is final except for the second way, where a later sort
// may move the entry.
LRESULT addString(HWND h, const char* text, bool insert, int at) {
    ListBoxStore* s = h->listbox;
    if (!text) text = "";
    int index;
    if (!insert && isSorted(h)) {
        if (h->redraw && s->sortedCount == s->size()) {
            // The upper bound puts a new entry after those equal to it, the same order that a
            // delayed sort gives.
            index = static_cast<int>(s->upperBound(text));
            if (!s->insert(static_cast<size_t>(index), text)) return LB_ERRSPACE;
            s->sortedCount = s->size();
        } else {
            // Redraw is off: the sort waits until the list is shown or read.
            index = static_cast<int>(s->size());
            if (!s->insert(s->size(), text)) return LB_ERRSPACE;
        }
    } else {
        // Waiting entries must be sorted before this one goes in, because the line that sets
        // sortedCount to the full size below would hide them from later sorts.
        ensureSorted(h);
        // A negative or too large position means the end of the list.
        if (at < 0 || static_cast<size_t>(at) > s->size()) at = static_cast<int>(s->size());
        index = at;
        if (!s->insert(static_cast<size_t>(at), text)) return LB_ERRSPACE;
        s->sortedCount = s->size();
    }
    // An entry put at or before the selected one pushes it down: selected 3 with an insert at 3
    // becomes 4. While a sort is pending the new entry is at the end, and ensureSorted finds the
    // selection again.
    if (!isMulti(h) && s->selected >= index && s->sortedCount == s->size()) ++s->selected;
    refresh(h);
    return index;
}

// A key typed in the list: arrows move, Space toggles in a multiple-selection list.
void listKey(HWND h, int vk) {
    ListBoxStore* s = h->listbox;
    int n = static_cast<int>(s->size());
    if (n == 0) return;
    // Without a widget there is no page height, so the page keys move by one entry.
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
            // Valid as an index because the list is not empty here and deleteString keeps the
            // caret inside the list.
            size_t at = static_cast<size_t>(s->caret);
            setSelected(s, at, !s->isSelected(at));
            refresh(h);
            if (h->style & LBS_NOTIFY) notifyParent(h, LBN_SELCHANGE);
        }
        return;
    default: return;
    }
    // Moves past either end stop at the first or last entry, so paging down from near the end
    // lands on the last.
    to = std::clamp(to, 0, n - 1);
    s->caret = to;
    scrollIntoView(h, to);
    // In a multiple-selection list the arrows move just the caret; Space changes the flags.
    if (!isMulti(h) && selectSingle(h, to) && (h->style & LBS_NOTIFY))
        notifyParent(h, LBN_SELCHANGE);
    refresh(h);
}

} // namespace

QWidget* createListBoxWidget(HWND h, QWidget* parent) {
    // The store is made before the widget, whose refresh and painting read it. It belongs to the
    // window and is freed by destroyListBox.
    h->listbox = new ListBoxStore;
    auto* w = new ListBoxWidget(h, parent);
    h->frame = w;
    return w;
}

void destroyListBox(HWND h) {
    delete h->listbox;
    // The null is what listboxProc, listboxIndexAt and listboxUserClick test to leave a destroyed
    // list alone.
    h->listbox = nullptr;
}

int listboxIndexAt(HWND h, int y) {
    if (!isLiveWindow(h) || !h->listbox || !h->frame) return -1;
    // Sorted first, so the index returned names the entry that painting shows in that row.
    ensureSorted(h);
    ListBoxWidget* w = widgetOf(h);
    // With top row 10 and rows of 16 pixels, y = 35 gives 10 + 2 = 12. A point below the last
    // entry gives -1.
    int i = w->verticalScrollBar()->value() + y / w->rowHeight();
    return i >= 0 && static_cast<size_t>(i) < h->listbox->size() ? i : -1;
}

bool listboxUserClick(HWND h, int index, bool doubleClick) {
    ListBoxStore* s = h->listbox;
    if (!s || index < 0 || static_cast<size_t>(index) >= s->size()) return false;
    bool changed;
    if (isMulti(h)) {
        s->caret = index;
        // A double click moves the caret but leaves the entry's flag as it is.
        if (doubleClick)
            changed = false;
        else {
            size_t at = static_cast<size_t>(index);
            setSelected(s, at, !s->isSelected(at));
            changed = true;
        }
    } else {
        changed = selectSingle(h, index);
    }
    refresh(h);
    // No notification is sent from here; the result tells the caller whether the selection
    // changed.
    return changed;
}

namespace {

// ---- one function per message --------------------------------------------------------------

LRESULT deleteString(HWND h, WPARAM index) {
    ListBoxStore* s = h->listbox;
    if (!validIndex(h, index)) return LB_ERR;
    int i = static_cast<int>(index);
    s->erase(static_cast<size_t>(i));
    // Holds because listboxProc sorted the list before calling, and removing an entry keeps the
    // rest in order.
    s->sortedCount = s->size();
    // Entries after the deleted one move down, so a selected entry at the hint could now lie
    // before it.
    s->firstSelectedHint = 0;
    // Deleting the selected entry leaves none selected; deleting an earlier one moves it up, so 4
    // becomes 3.
    if (s->selected == i)
        s->selected = -1;
    else if (s->selected > i)
        --s->selected;
    // Keeps the caret on an existing entry, or at 0 in an empty list.
    if (s->caret >= static_cast<int>(s->size()))
        s->caret = std::max(0, static_cast<int>(s->size()) - 1);
    refresh(h);
    return static_cast<LRESULT>(s->size());
}

LRESULT resetContent(HWND h) {
    ListBoxStore* s = h->listbox;
    s->clear();
    s->sortedCount = 0;
    s->selected = -1;
    s->caret = 0;
    s->firstSelectedHint = 0;
    // Set here directly because refresh does nothing while redraw is off, and the old position
    // would remain.
    if (h->frame) widgetOf(h)->verticalScrollBar()->setValue(0);
    refresh(h);
    return 0;
}

LRESULT getText(HWND h, WPARAM index, char* buf) {
    if (!validIndex(h, index)) return LB_ERR;
    const char* t = h->listbox->text(index);
    size_t len = std::strlen(t);
    // Copies the terminating zero too, so buf needs room for one byte more than LB_GETTEXTLEN
    // reports. With a null buf the length alone is returned.
    if (buf) std::memcpy(buf, t, len + 1);
    return static_cast<LRESULT>(len);
}

LRESULT getTextLength(HWND h, WPARAM index) {
    return validIndex(h, index) ? static_cast<LRESULT>(std::strlen(h->listbox->text(index)))
                                : LB_ERR;
}

LRESULT getItemData(HWND h, WPARAM index) {
    return validIndex(h, index) ? h->listbox->data(index) : LB_ERR;
}

LRESULT setItemData(HWND h, WPARAM index, LPARAM data) {
    if (!validIndex(h, index)) return LB_ERR;
    h->listbox->setData(index, data);
    return 0;
}

LRESULT setCurrentSelection(HWND h, WPARAM index) {
    if (isMulti(h)) return LB_ERR;
    int i = static_cast<int>(static_cast<intptr_t>(index));
    // Clearing the selection returns LB_ERR although it worked, so callers cannot take that value
    // as a failure here.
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
    // A multiple-selection list has no single selected entry, so the caret answers instead.
    if (isMulti(h)) return s->empty() ? LB_ERR : s->caret;
    return s->selected >= 0 ? s->selected : LB_ERR;
}

// Multiple selection: entry index, or every entry for a full -1, selected or not.
LRESULT setSelection(HWND h, bool on, LPARAM index) {
    ListBoxStore* s = h->listbox;
    if (!isMulti(h)) return LB_ERR;
    // Uses the low 32 bits, so -1 is recognised whether or not it was widened with its sign.
    int i = static_cast<int>(static_cast<int32_t>(index));
    if (i == -1) {
        for (size_t k = 0; k < s->size(); ++k)
            setSelected(s, k, on);
    } else {
        if (i < 0 || static_cast<size_t>(i) >= s->size()) return LB_ERR;
        setSelected(s, static_cast<size_t>(i), on);
        s->caret = i;
    }
    refresh(h);
    return 0;
}

LRESULT getSelection(HWND h, WPARAM index) {
    return validIndex(h, index) ? (h->listbox->isSelected(index) ? 1 : 0) : LB_ERR;
}

LRESULT getSelectionCount(HWND h) {
    if (!isMulti(h)) return LB_ERR;
    LRESULT n = 0;
    const ListBoxStore* s = h->listbox;
    for (size_t i = 0; i < s->size(); ++i)
        n += s->isSelected(i) ? 1 : 0;
    return n;
}

// The indices of up to max selected entries, from the first selected one.
LRESULT getSelectedItems(HWND h, WPARAM max, int* out) {
    ListBoxStore* s = h->listbox;
    if (!isMulti(h)) return LB_ERR;
    size_t n = 0;
    // Walks from the hint to the first selected entry and stores that place, so asking again in a
    // long list does not repeat the walk. With nothing selected the hint ends at the size.
    size_t from = std::min(s->firstSelectedHint, s->size());
    while (from < s->size() && !s->isSelected(from))
        ++from;
    s->firstSelectedHint = from;
    for (size_t i = from; i < s->size() && n < static_cast<size_t>(max); ++i)
        if (s->isSelected(i)) {
            // A null out still counts the entries, up to max.
            if (out) out[n] = static_cast<int>(i);
            ++n;
        }
    return static_cast<LRESULT>(n);
}

LRESULT setTabStops(HWND h, WPARAM count, const int* stops) {
    ListBoxStore* s = h->listbox;
    s->tabStops.clear();
    // The stops are copied, so the caller's array is not needed afterwards. A null array or a
    // count of zero leaves none, and nextTabStop then uses its default step.
    for (WPARAM i = 0; stops && i < count; ++i)
        s->tabStops.push_back(stops[i]);
    refresh(h);
    return TRUE;
}

LRESULT selectString(HWND h, WPARAM start, const char* text) {
    // The start is read as a signed 16-bit number, so 0xFFFF means -1 and the search begins at
    // entry 0.
    int i = findPrefix(h, static_cast<int>(static_cast<int16_t>(start)), text, false);
    if (i == LB_ERR || isMulti(h)) return LB_ERR;
    selectSingle(h, i);
    scrollIntoView(h, i);
    refresh(h);
    return i;
}

LRESULT setTopIndex(HWND h, WPARAM index) {
    if (!validIndex(h, index)) return LB_ERR;
    // The scroll bar limits the value to its range, so an index on the last page shows the full
    // last page instead of starting at that entry.
    if (h->frame) widgetOf(h)->verticalScrollBar()->setValue(static_cast<int>(index));
    return 0;
}

LRESULT getTopIndex(HWND h) { return h->frame ? widgetOf(h)->verticalScrollBar()->value() : 0; }

// With redraw back on, the entries added meanwhile are sorted in and the list is shown.
LRESULT setRedraw(HWND h, bool on) {
    // The flag must change before refresh, which does nothing while it is off.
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
    // The search starts after the caret, so typing the same letter again steps through the entries
    // beginning with it and then wraps round.
    int i = findPrefix(h, s->caret, key, false);
    if (i == LB_ERR) return;
    // Set even if the entry found is already selected, a case in which selectSingle returns
    // without touching the caret.
    s->caret = i;
    scrollIntoView(h, i);
    if (!isMulti(h) && selectSingle(h, i) && (h->style & LBS_NOTIFY))
        notifyParent(h, LBN_SELCHANGE);
    refresh(h);
}

} // namespace

LRESULT listboxProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!isLiveWindow(h) || !h->listbox) return DefWindowProc(h, message, wParam, lParam);
    // List messages work with indices, so they need the final order. Adding is left out: sorting
    // before each new entry would undo the gain of loading with redraw off.
    if (message != LB_ADDSTRING && message != WM_SETREDRAW && message >= LB_ADDSTRING &&
        message <= LB_SETITEMDATA)
        ensureSorted(h);
    const char* text = reinterpret_cast<const char*>(lParam);
    switch (message) {
    case LB_ADDSTRING: return addString(h, text, false, -1);
    case LB_INSERTSTRING:
        // The cast through a signed type keeps -1 negative, and addString then appends.
        return addString(h, text, true, static_cast<int>(static_cast<intptr_t>(wParam)));
    case LB_DELETESTRING: return deleteString(h, wParam);
    case LB_RESETCONTENT: return resetContent(h);
    case LB_GETCOUNT: return static_cast<LRESULT>(h->listbox->size());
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
    // These end here and do not go on to DefWindowProc.
    case WM_CREATE:
    case WM_DESTROY:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_KEYUP: return 0;
    default: return DefWindowProc(h, message, wParam, lParam);
    }
}
