// Dialogs built from templates in dialog units: modal and modeless, the dialog manager's keys
// (Tab, Shift+Tab, Enter, Esc), and the dialog item functions.
#include "platform/resource.h"
#include "platform/testseam.h"
#include "platform/window_qt.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScreen>

#include <cstdio>
#include <cstring>

namespace {

// Builds a dialog window from a template, scaling dialog units to pixels by the metrics of the
// dialog's font, and runs it modal or modeless. CreateDialogParam and DialogBoxParam share
// createFromTemplate and initDialog; only the modal path disables the owner and runs a loop until
// EndDialog sets dialogEnded and dialogResult. Those loops offer each message to IsDialogMessage
// first, which turns dialog keys into focus moves or WM_COMMAND. Messages for the dialog itself
// reach dialogWindowProc, where the program's dlgProc goes first and the defaults follow. The item
// functions find a control by id and work by sending it messages.
const char* dialogClassName = "#32770";

void registerDialogClass() {
    WNDCLASS wc{};
    if (GetClassInfo(nullptr, dialogClassName, &wc)) return;
    wc.lpfnWndProc = dialogWindowProc;
    wc.lpszClassName = dialogClassName;
    RegisterClass(&wc);
}

// The faces of the templates are those of another system; they become the desktop's own
// sans-serif face at the template's size.
QFont dialogFont(const DLGTEMPLATEDEF& t) {
    QFont f = QApplication::font();
    if ((t.style & DS_SETFONT) && t.faceName) {
        QString face = QString::fromUtf8(t.faceName);
        bool foreign = face.compare("MS Sans Serif", Qt::CaseInsensitive) == 0 ||
                       face.compare("Helv", Qt::CaseInsensitive) == 0 ||
                       face.compare("MS Shell Dlg", Qt::CaseInsensitive) == 0 ||
                       face.compare("System", Qt::CaseInsensitive) == 0;
        // A face outside this list is kept as the template names it. A listed one takes over only
        // the point size, and a size of zero leaves the desktop's size as well.
        if (!foreign) f.setFamily(face);
        if (t.pointSize > 0) f.setPointSize(t.pointSize);
    }
    return f;
}

// Average character width (of the alphabet, rounded) and character height of a font: one
// dialog unit is a quarter of the first and an eighth of the second.
void baseUnits(const QFont& f, int& x, int& y) {
    QFontMetrics fm(f);
    // The string holds 52 letters, so dividing by 26 gives twice the average width, and adding 1
    // before halving rounds it. With an advance of 390, 390 / 26 is 15 and (15 + 1) / 2 is 8, for
    // a true average of 7.5.
    int w = fm.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    x = (w / 26 + 1) / 2;
    y = fm.height();
}

// Computes a * b / c in 64 bits, with halves rounded away from zero; c must be positive. For 50
// units at a base width of 7: (350 + 2) / 4 = 88, and for -50 the result is -88, so positions left
// of or above the origin round the same way.
int mulDiv(int a, int b, int c) {
    long long v = static_cast<long long>(a) * b;
    return static_cast<int>(v >= 0 ? (v + c / 2) / c : (v - c / 2) / c);
}

// Tests isHidden() and not isVisible(): Qt counts the controls of a dialog that is not shown yet
// as not visible, and initDialog looks for the first tab stop before the dialog is shown.
bool isTabTarget(HWND c) {
    return isLiveWindow(c) && (c->style & WS_TABSTOP) && c->frame && !c->frame->isHidden() &&
           c->frame->isEnabled();
}

HWND firstTabStop(HWND dlg) {
    for (HWND c : dlg->children)
        if (isTabTarget(c)) return c;
    return nullptr;
}

bool isPushButton(HWND c) {
    return c && c->kind == WindowKind::Button &&
           ((c->style & 0x0F) == BS_PUSHBUTTON || (c->style & 0x0F) == BS_DEFPUSHBUTTON);
}

void focusControl(HWND c) {
    SetFocus(c);
    // Start 0 and end -1 select the whole text, because controlProc takes a negative end as the
    // end of the text. Typing after a Tab therefore replaces the old entry.
    if (c->kind == WindowKind::Edit) SendMessage(c, EM_SETSEL, 0, MAKELONG(0, -1));
}

// Tab and Shift+Tab: the next tab stop in template order, round the end.
void moveTab(HWND dlg, bool back) {
    const auto& kids = dlg->children;
    int n = static_cast<int>(kids.size());
    if (n == 0) return;
    HWND f = GetFocus();
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (kids[i] == f) at = i;
    // When the focus is on none of the children, the start is chosen so that the first step lands
    // on an end of the list: child 0 going forward, child n - 1 going back.
    if (at < 0) at = back ? 0 : n - 1;
    // k runs up to n, so the search ends at the starting control itself: a sole tab stop gets the
    // focus again, and with no tab stop the focus stays put.
    for (int k = 1; k <= n; ++k) {
        int i = ((at + (back ? -k : k)) % n + n) % n;
        if (isTabTarget(kids[i])) {
            focusControl(kids[i]);
            return;
        }
    }
}

// Arrow keys on a button: the previous or next control of its group; a radio button reached
// this way is also clicked.
bool moveInGroup(HWND dlg, HWND f, bool back) {
    if (!f || f->kind != WindowKind::Button || f->parent != dlg) return false;
    const auto& kids = dlg->children;
    int n = static_cast<int>(kids.size()), at = 0;
    while (at < n && kids[at] != f)
        ++at;
    if (at == n) return false;
    // The group starts at the nearest control with WS_GROUP, this one included, and ends before
    // the next one that has it. Without such marks it reaches to the ends of the child list.
    int first = at;
    while (first > 0 && !(kids[first]->style & WS_GROUP))
        --first;
    int last = at;
    while (last + 1 < n && !(kids[last + 1]->style & WS_GROUP))
        ++last;
    int span = last - first + 1;
    for (int k = 1; k < span; ++k) {
        // The step wraps inside the group. In a group at 3 to 6, going back from 3 gives ((0 - 1)
        // % 4 + 4) % 4 = 3, which is child 6; the added span is needed because % keeps the
        // negative sign.
        int i = first + (((at - first) + (back ? -k : k)) % span + span) % span;
        HWND c = kids[i];
        if (c->kind == WindowKind::Button && c->frame && c->frame->isEnabled() &&
            !c->frame->isHidden()) {
            SetFocus(c);
            if ((c->style & 0x0F) == BS_AUTORADIOBUTTON) {
                // The check is set first, then buttonClicked clears the other automatic radio
                // buttons of the group, and only then is the parent told, so its handler already
                // sees the final state.
                SendMessage(c, BM_SETCHECK, 1, 0);
                buttonClicked(c);
                notifyParent(c, BN_CLICKED);
            }
            return true;
        }
    }
    return true;
}

// A disabled control gives a beep and no command, so Enter or Esc can't trigger a greyed button.
// When no control has the id the command is still sent, with 0 in place of the serial, so Esc
// works in a dialog without a Cancel button.
void sendCommand(HWND dlg, int id) {
    HWND c = GetDlgItem(dlg, id);
    if (c && !IsWindowEnabled(c)) {
        MessageBeep(0);
        return;
    }
    SendMessage(dlg, WM_COMMAND, static_cast<WPARAM>(static_cast<WORD>(id)),
                MAKELONG(c ? c->serial : 0, BN_CLICKED));
}

HWND createFromTemplate(HINSTANCE instance, const DLGTEMPLATEDEF& t, HWND owner, DLGPROC_T proc) {
    registerDialogClass();
    QFont font = dialogFont(t);
    int bx, by;
    baseUnits(font, bx, by);
    int w = mulDiv(t.cx, bx, 4), h = mulDiv(t.cy, by, 8);
    int x = mulDiv(t.x, bx, 4), y = mulDiv(t.y, by, 8);
    // Without DS_ABSALIGN the template's position counts from the owner's client area; with it, or
    // without a live owner, from the screen.
    if (!(t.style & DS_ABSALIGN) && isLiveWindow(owner) && owner->client) {
        QPoint o = owner->client->mapToGlobal(QPoint(0, 0));
        x += o.x();
        y += o.y();
    }
    // The window is created without WS_VISIBLE so that WM_INITDIALOG can fill the controls before
    // anything is shown. The template's own style is put back below, where refreshFrameFlags and
    // the callers read it.
    DWORD style = (t.style & ~static_cast<DWORD>(WS_VISIBLE | WS_CHILD)) | WS_POPUP;
    HWND dlg = CreateWindow(dialogClassName, t.caption ? t.caption : "", style, x, y, w, h, owner,
                            nullptr, instance, nullptr);
    if (!dlg) return nullptr;
    // Must be set before the controls are created: createControlWidget looks at the parent's
    // isDialog and gives a push button outside a dialog no focus at all, which would take it out
    // of the Tab order.
    dlg->isDialog = true;
    dlg->dlgProc = proc;
    dlg->style = t.style; // as the template says, WS_VISIBLE included
    dlg->baseUnitX = bx;
    dlg->baseUnitY = by;
    refreshFrameFlags(dlg);
    // A system-modal dialog holds the input of every window of the program while it is open.
    if (t.style & DS_SYSMODAL) dlg->frame->setWindowModality(Qt::ApplicationModal);
    dlg->frame->setFont(font);
    dlg->client->setFont(font);
    dlg->client->setFocusPolicy(Qt::NoFocus);
    // Its controls stand where the template puts them: a sizing border would only uncover grey
    // or hide them, so every dialog keeps its size.
    dlg->frame->setFixedSize(w, h);
    // Keep the dialog on the screen.
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        QRect sr = s->availableGeometry();
        // The outer max wins, so a dialog larger than the screen keeps its left and top edges in
        // view. With a right edge of 1919 and a width of 400, x = 1700 becomes 1519.
        int nx = std::max(sr.left(), std::min(x, sr.right() - w));
        int ny = std::max(sr.top(), std::min(y, sr.bottom() - h));
        dlg->frame->move(nx, ny);
    }
    for (int i = 0; i < t.itemCount; ++i) {
        const DLGITEMDEF& d = t.items[i];
        HWND c = CreateWindow(
            d.className, d.text ? d.text : "", d.style | WS_CHILD | WS_VISIBLE, mulDiv(d.x, bx, 4),
            mulDiv(d.y, by, 8), mulDiv(d.cx, bx, 4), mulDiv(d.cy, by, 8), dlg,
            reinterpret_cast<HMENU>(static_cast<intptr_t>(d.id)), instance, nullptr);
        // The kind is checked because the low four style bits mean something else in other
        // classes, such as the text alignment of a static. If several default buttons are listed,
        // the last one counts.
        if (c && (d.style & 0x0F) == BS_DEFPUSHBUTTON && c->kind == WindowKind::Button)
            dlg->defaultId = d.id;
    }
    return dlg;
}

// WM_INITDIALOG and the focus rule: TRUE puts the focus on the first tab stop.
void initDialog(HWND dlg, LPARAM param) {
    // The first tab stop is found before WM_INITDIALOG because its handle is the message's wParam.
    // The handler may destroy the dialog or the control, so both are checked again; when it
    // returns FALSE, the focus it chose itself stays.
    HWND first = firstTabStop(dlg);
    LRESULT r = SendMessage(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    if (isLiveWindow(dlg) && r && first && isLiveWindow(first)) focusControl(first);
}

} // namespace

// A non-zero answer from dlgProc ends the handling; zero asks for the defaults below.
// WM_INITDIALOG is returned even when zero, since initDialog reads it as the choice of focus. The
// window is checked again because dlgProc may have destroyed it.
LRESULT dialogWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd->dlgProc) {
        BOOL r = hwnd->dlgProc(hwnd, message, wParam, lParam);
        if (message == WM_INITDIALOG || r) return r;
        if (!isLiveWindow(hwnd)) return 0;
    }
    switch (message) {
    case WM_CLOSE:
        // Close in the system menu is the Cancel of the dialog.
        PostMessage(hwnd, WM_COMMAND, IDCANCEL, 0);
        return 0;
    // The high word tells that a default button exists and the low word holds its id. Plain 0
    // means there is none, and Enter then falls back to IDOK.
    case DM_GETDEFID: return hwnd->defaultId ? MAKELONG(hwnd->defaultId, DC_HASDEFID) : 0;
    case DM_SETDEFID: hwnd->defaultId = static_cast<int>(wParam); return TRUE;
    case WM_COMMAND:
    case WM_INITDIALOG: return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// Returns null without a template, without a QApplication, or when the dialog was destroyed during
// WM_INITDIALOG. It runs no loop: the loop that fetches the messages must pass them to
// IsDialogMessage for the dialog keys to work.
HWND CreateDialogParam(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC_T proc, LPARAM param) {
    const DLGTEMPLATEDEF* t = FindDialogTemplate(name);
    if (!t || !qApp) return nullptr;
    HWND dlg = createFromTemplate(instance, *t, owner, proc);
    if (!dlg) return nullptr;
    initDialog(dlg, param);
    if (isLiveWindow(dlg) && (t->style & WS_VISIBLE)) ShowWindow(dlg, SW_SHOWNORMAL);
    return isLiveWindow(dlg) ? dlg : nullptr;
}

HWND CreateDialog(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC_T proc) {
    return CreateDialogParam(instance, name, owner, proc, 0);
}

int DialogBox(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC_T proc) {
    return DialogBoxParam(instance, name, owner, proc, 0);
}

namespace {

// Tests: the dialog is recorded and answered from the automation seam instead of waiting for a
// user; whatever the script posts runs in the dialog's loop, then the dialog ends.
void runScriptedDialog(HWND dlg, LPCSTR name, const DLGTEMPLATEDEF& t) {
    // A name made from a number is no pointer to text and must not be read as one, so it is
    // recorded in decimal: resource 105 becomes "105".
    SeamShown shown{SeamKind::Dialog,
                    IS_INTRESOURCE(name) ? std::to_string(reinterpret_cast<uintptr_t>(name)) : name,
                    t.caption ? t.caption : "", "", static_cast<UINT>(t.style)};
    SeamRecord(shown);
    SeamAnswer answer;
    if (!SeamTake(SeamKind::Dialog, answer)) answer.result = 0; // nothing scripted: cancelled
    if (isLiveWindow(dlg) && !dlg->dialogEnded) {
        if (answer.onDialog)
            answer.onDialog(dlg);
        else
            EndDialog(dlg, answer.result);
    }
    while (isLiveWindow(dlg) && !dlg->dialogEnded && !queueEmpty()) {
        MSG m;
        if (!PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) break;
        if (m.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        if (!IsDialogMessage(dlg, &m)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    if (isLiveWindow(dlg) && !dlg->dialogEnded) EndDialog(dlg, answer.result);
}

// The dialog shown and its own message loop run until EndDialog.
void runDialogLoop(HWND dlg) {
    // A dialog that called EndDialog during WM_INITDIALOG is never shown.
    if (!isLiveWindow(dlg) || dlg->dialogEnded) return;
    ShowWindow(dlg, SW_SHOWNORMAL);
    while (isLiveWindow(dlg) && !dlg->dialogEnded) {
        MSG m;
        if (!GetMessage(&m, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(m.wParam)); // the main loop ends too
            break;
        }
        if (!IsDialogMessage(dlg, &m)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
}

} // namespace

int DialogBoxParam(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC_T proc, LPARAM param) {
    const DLGTEMPLATEDEF* t = FindDialogTemplate(name);
    if (!t || !qApp) return -1;
    HWND dlg = createFromTemplate(instance, *t, owner, proc);
    if (!dlg) return -1;
    // The owner is enabled again only if this call disabled it, so a nested dialog does not free a
    // window that an outer one holds disabled.
    bool disabled = isLiveWindow(owner) && IsWindowEnabled(owner);
    if (disabled) EnableWindow(owner, FALSE);
    initDialog(dlg, param);

    if (SeamEnabled())
        runScriptedDialog(dlg, name, *t);
    else
        runDialogLoop(dlg);

    // The result is read before DestroyWindow. It is 0 when the dialog was destroyed early or the
    // loop stopped on WM_QUIT, while -1 above means that no dialog was made.
    int result = isLiveWindow(dlg) && dlg->dialogEnded ? dlg->dialogResult : 0;
    if (disabled && isLiveWindow(owner)) EnableWindow(owner, TRUE);
    if (isLiveWindow(dlg)) DestroyWindow(dlg);
    giveKeyboardBack(owner);
    return result;
}

// Only marks, stores and hides; DialogBoxParam destroys the window after its loop has ended. A
// handler can thus go on using the dialog and its controls after this call.
void EndDialog(HWND dlg, int result) {
    if (!isLiveWindow(dlg) || !dlg->isDialog) return;
    dlg->dialogEnded = true;
    dlg->dialogResult = result;
    if (dlg->frame) dlg->frame->hide();
    PostMessage(nullptr, WM_NULL, 0, 0); // wakes the loop
}

// TRUE means the message is used up, dispatched here if it was no dialog key, so the caller must
// not dispatch it again. FALSE leaves it to the caller: it belongs to a window outside this dialog
// or to none.
BOOL IsDialogMessage(HWND dlg, MSG* msg) {
    if (!msg || !isLiveWindow(dlg) || !msg->hwnd) return FALSE;
    bool ours = false;
    for (HWND w = msg->hwnd; w; w = w->parent)
        if (w == dlg) ours = true;
    if (!ours) return FALSE;
    if (CallMsgFilter(msg, MSGF_DIALOGBOX)) return TRUE;
    if (msg->message == WM_KEYDOWN) {
        unsigned mods = keyModifiers(msg->lParam);
        bool ctrl = (mods & 2) != 0;
        HWND f = GetFocus();
        switch (msg->wParam) {
        case VK_TAB:
            if (ctrl) break;
            moveTab(dlg, (mods & 1) != 0);
            return TRUE;
        case VK_RETURN: {
            // A focused push button comes before the default button, and IDOK is the last resort.
            // With the focus on button 7 and default 1, Enter sends 7.
            int id = IDOK;
            if (isPushButton(f) && f->parent == dlg)
                id = f->id;
            else if (LRESULT def = SendMessage(dlg, DM_GETDEFID, 0, 0); HIWORD(def) == DC_HASDEFID)
                id = LOWORD(def);
            sendCommand(dlg, id);
            return TRUE;
        }
        case VK_ESCAPE: sendCommand(dlg, IDCANCEL); return TRUE;
        case VK_UP:
        case VK_LEFT:
        case VK_DOWN:
        case VK_RIGHT:
            // On a button the arrows are used up even if the group has no other control to go to.
            // In an edit field they pass on and move the caret.
            if (f && f->kind == WindowKind::Button && (f->style & 0x0F) != BS_GROUPBOX) {
                moveInGroup(dlg, f, msg->wParam == VK_UP || msg->wParam == VK_LEFT);
                return TRUE;
            }
            break;
        default: break;
        }
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

// Searches direct children only, and the first match in child order wins when an id occurs twice.
HWND GetDlgItem(HWND dlg, int id) {
    if (!isLiveWindow(dlg)) return nullptr;
    for (HWND c : dlg->children)
        if (c->id == id && isLiveWindow(c)) return c;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) { return isLiveWindow(hwnd) ? hwnd->id : 0; }

void SetDlgItemText(HWND dlg, int id, LPCSTR text) {
    if (HWND c = GetDlgItem(dlg, id)) SetWindowText(c, text);
}

int GetDlgItemText(HWND dlg, int id, LPSTR buf, int count) {
    if (!buf || count <= 0) return 0;
    buf[0] = 0;
    HWND c = GetDlgItem(dlg, id);
    return c ? GetWindowText(c, buf, count) : 0;
}

void SetDlgItemInt(HWND dlg, int id, UINT value, BOOL isSigned) {
    char buf[24];
    if (isSigned)
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(value));
    else
        std::snprintf(buf, sizeof buf, "%u", value);
    SetDlgItemText(dlg, id, buf);
}

// Reads leading blanks, a sign if isSigned, then digits up to the first other character, so
// "12abc" gives 12. Failure returns 0 just like a real zero; only translated tells them apart. A
// result of -12 comes back as a UINT that the caller must cast to int.
UINT GetDlgItemInt(HWND dlg, int id, BOOL* translated, BOOL isSigned) {
    if (translated) *translated = FALSE;
    char buf[64];
    if (!GetDlgItem(dlg, id)) return 0;
    GetDlgItemText(dlg, id, buf, sizeof buf);
    const char* p = buf;
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (isSigned && (*p == '-' || *p == '+')) negative = *p++ == '-';
    if (*p < '0' || *p > '9') return 0;
    long v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p++ - '0');
        // Stopping here keeps v from overflowing on long input: it never passes 655359. The signed
        // range is narrower and tested after the loop, so 40000 is accepted only as unsigned.
        if (v > 65535) return 0;
    }
    if (negative) v = -v;
    if (isSigned ? (v < -32768 || v > 32767) : v > 65535) return 0;
    if (translated) *translated = TRUE;
    return static_cast<UINT>(static_cast<int>(v));
}

void CheckDlgButton(HWND dlg, int id, UINT check) {
    SendDlgItemMessage(dlg, id, BM_SETCHECK, check, 0);
}

UINT IsDlgButtonChecked(HWND dlg, int id) {
    return static_cast<UINT>(SendDlgItemMessage(dlg, id, BM_GETCHECK, 0, 0));
}

// Goes by the id range, not by WS_GROUP, and sends no BN_CLICKED. A check outside the range clears
// every button in it.
void CheckRadioButton(HWND dlg, int first, int last, int check) {
    if (!isLiveWindow(dlg)) return;
    for (HWND c : dlg->children)
        if (c->id >= first && c->id <= last) SendMessage(c, BM_SETCHECK, c->id == check ? 1 : 0, 0);
}

LRESULT SendDlgItemMessage(HWND dlg, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND c = GetDlgItem(dlg, id);
    return c ? SendMessage(c, message, wParam, lParam) : 0;
}

LONG GetDialogBaseUnits() {
    int x = 8, y = 16;
    if (qApp) baseUnits(QApplication::font(), x, y);
    return MAKELONG(x, y);
}

void MapDialogRect(HWND dlg, RECT* r) {
    if (!r || !isLiveWindow(dlg)) return;
    // A dialog without stored units falls back to those of the desktop font. Edges are scaled one
    // by one, so a width may differ by a pixel from a scaled width: at base 7, edges 1 and 3
    // become 2 and 5, while a width of 2 becomes 4.
    int bx = dlg->baseUnitX ? dlg->baseUnitX : LOWORD(GetDialogBaseUnits());
    int by = dlg->baseUnitY ? dlg->baseUnitY : HIWORD(GetDialogBaseUnits());
    r->left = mulDiv(r->left, bx, 4);
    r->right = mulDiv(r->right, bx, 4);
    r->top = mulDiv(r->top, by, 8);
    r->bottom = mulDiv(r->bottom, by, 8);
}
