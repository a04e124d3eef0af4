// The controls BUTTON (push button, check box, radio button, group box), EDIT and STATIC as
// Qt widgets, and their window procedure.
#include "platform/window_qt.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QValidator>

#include <cstring>

namespace {

// ES_UPPERCASE: every character that reaches the field, typed or pasted, becomes a capital.
// EM_LIMITTEXT: the field holds at most that many bytes of UTF-8, the program's own measure of
// a text, so a field never takes more than the program can keep; an edit that would pass it
// is refused whole.
class EditValidator : public QValidator {
  public:
    using QValidator::QValidator;
    bool upperCase = false;
    int byteLimit = 0;
    State validate(QString& input, int&) const override {
        if (upperCase) input = input.toUpper();
        if (byteLimit > 0 && input.toUtf8().size() > byteLimit) return Invalid;
        return Acceptable;
    }
};

EditValidator* editValidator(QLineEdit* e) {
    auto* v = dynamic_cast<EditValidator*>(const_cast<QValidator*>(e->validator()));
    if (!v) {
        v = new EditValidator(e);
        e->setValidator(v);
    }
    return v;
}

DWORD buttonType(HWND h) { return h->style & 0x0F; }

bool isRadio(HWND h) {
    return h->kind == WindowKind::Button &&
           (buttonType(h) == BS_RADIOBUTTON || buttonType(h) == BS_AUTORADIOBUTTON);
}

// A static's text: "&" marks a mnemonic and is not shown, "&&" shows one ampersand.
QString staticText(HWND h) {
    QString t = fromApp(h->text.c_str());
    if (h->style & SS_NOPREFIX) return t;
    QString out;
    for (int i = 0; i < t.size(); ++i) {
        if (t[i] == '&') {
            if (i + 1 < t.size() && t[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += t[i];
    }
    return out;
}

void showText(HWND h) {
    QWidget* w = h->frame;
    QString t = fromApp(h->text.c_str());
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(t);
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(t);
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(t);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(staticText(h));
}

} // namespace

QWidget* createControlWidget(HWND h, QWidget* parent) {
    QWidget* w = nullptr;
    QString text = fromApp(h->text.c_str());
    switch (h->kind) {
    case WindowKind::Button: {
        DWORD type = buttonType(h);
        if (type == BS_GROUPBOX) {
            auto* g = new QGroupBox(text, parent);
            g->setAttribute(Qt::WA_TransparentForMouseEvents);
            g->setFocusPolicy(Qt::NoFocus);
            w = g;
        } else if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX) {
            w = new QCheckBox(text, parent);
        } else if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
            auto* r = new QRadioButton(text, parent);
            r->setAutoExclusive(false); // the group is the dialog's, not Qt's
            w = r;
        } else {
            auto* b = new QPushButton(text, parent);
            b->setAutoDefault(false);
            b->setDefault(type == BS_DEFPUSHBUTTON);
            // Outside a dialog there is no keyboard way between controls: a push button there
            // takes no focus, so the window's keys (Esc on a sheet) stay the window's.
            if (!h->parent || !h->parent->isDialog) b->setFocusPolicy(Qt::NoFocus);
            w = b;
        }
        break;
    }
    case WindowKind::Edit: {
        auto* e = new QLineEdit(text, parent);
        e->setFrame((h->style & WS_BORDER) != 0);
        if (h->style & ES_UPPERCASE) editValidator(e)->upperCase = true;
        if (h->style & ES_RIGHT)
            e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        else if (h->style & ES_CENTER)
            e->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        if (h->style & ES_READONLY) e->setReadOnly(true);
        if (h->style & ES_PASSWORD) e->setEchoMode(QLineEdit::Password);
        e->setTextMargins(1, 0, 1, 0);
        w = e;
        break;
    }
    case WindowKind::Static: {
        auto* l = new QLabel(parent);
        l->setText(staticText(h));
        Qt::Alignment a = Qt::AlignTop;
        DWORD type = h->style & 0x0F;
        if (type == SS_RIGHT)
            a |= Qt::AlignRight;
        else if (type == SS_CENTER)
            a |= Qt::AlignHCenter;
        else
            a |= Qt::AlignLeft;
        l->setAlignment(a);
        l->setFocusPolicy(Qt::NoFocus);
        w = l;
        break;
    }
    case WindowKind::ListBox: return createListBoxWidget(h, parent);
    default: w = new QWidget(parent); break;
    }
    if (h->kind == WindowKind::Static ||
        (h->kind == WindowKind::Button && buttonType(h) == BS_GROUPBOX))
        w->lower(); // frames and labels stand behind the controls they describe
    h->frame = w;
    connectControlSignals(h);
    return w;
}

// Called for a click on a button, after Qt has changed a check box's state.
void buttonClicked(HWND h) {
    auto* b = qobject_cast<QAbstractButton*>(h->frame.data());
    if (!b) return;
    DWORD type = buttonType(h);
    if (type == BS_CHECKBOX || type == BS_RADIOBUTTON) {
        b->setChecked(!b->isChecked()); // not automatic: the owner decides
        return;
    }
    if (type != BS_AUTORADIOBUTTON || !h->parent) return;
    b->setChecked(true);
    // The group runs from the control with WS_GROUP before this one to the next such control.
    const auto& kids = h->parent->children;
    size_t me = 0;
    while (me < kids.size() && kids[me] != h)
        ++me;
    size_t first = me;
    while (first > 0 && !(kids[first]->style & WS_GROUP))
        --first;
    for (size_t i = first; i < kids.size(); ++i) {
        if (i > first && (kids[i]->style & WS_GROUP)) break;
        if (kids[i] != h && isRadio(kids[i]) && buttonType(kids[i]) == BS_AUTORADIOBUTTON)
            if (auto* o = qobject_cast<QAbstractButton*>(kids[i]->frame.data()))
                o->setChecked(false);
    }
}

LRESULT controlProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!isLiveWindow(h)) return 0;
    QWidget* w = h->frame;
    switch (message) {
    case WM_SETTEXT:
        h->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        if (w) showText(h);
        return TRUE;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        if (auto* e = qobject_cast<QLineEdit*>(w)) h->text = toApp(e->text());
        return DefWindowProc(h, message, wParam, lParam);
    case BM_GETCHECK:
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            return b->isCheckable() && b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
        return 0;
    case BM_SETCHECK:
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            if (b->isCheckable()) b->setChecked(wParam != 0);
        return 0;
    case BM_GETSTATE:
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            return (b->isCheckable() && b->isChecked() ? 1 : 0) | (b->isDown() ? 4 : 0) |
                   (b->hasFocus() ? 8 : 0);
        return 0;
    case BM_SETSTATE:
        if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setDown(wParam != 0);
        return 0;
    case EM_LIMITTEXT:
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->setMaxLength(wParam ? static_cast<int>(wParam) : 32767);
            editValidator(e)->byteLimit = static_cast<int>(wParam);
        }
        return 0;
    case EM_SETSEL:
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            int start = static_cast<int16_t>(LOWORD(lParam)),
                end = static_cast<int16_t>(HIWORD(lParam));
            int len = static_cast<int>(e->text().size());
            if (start < 0) {
                e->deselect();
                return 0;
            }
            if (end < 0 || end > len) end = len;
            e->setSelection(start, end - start);
        }
        return 0;
    case EM_GETSEL:
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            int s = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
            int n = e->hasSelectedText() ? static_cast<int>(e->selectedText().size()) : 0;
            return MAKELONG(s, s + n);
        }
        return 0;
    case EM_SETREADONLY:
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->setReadOnly(wParam != 0);
        return TRUE;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_CHAR: deliverKeyToWidget(h, message, wParam, lParam); return 0;
    case WM_CREATE:
    case WM_DESTROY:
    case WM_SETFOCUS:
    case WM_KILLFOCUS: return 0;
    default: return DefWindowProc(h, message, wParam, lParam);
    }
}
