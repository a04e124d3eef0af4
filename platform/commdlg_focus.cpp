// Stand-in windows for the controls of Qt's common dialogs: Qt's focus inside such a dialog
// becomes the tracked focus, so context help names the focused field.
#include "platform/commdlg_focus.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>

namespace {

// Mirrors Qt's focus in one dialog onto tiny windows. Each focus change becomes a control id,
// whose child window is noted as the focus, or the popup itself for id 0. The popup must exist
// before a change is followed, since children are created under it.
void registerStandInClass() {
    WNDCLASS wc{};
    if (GetClassInfo(nullptr, "#commdlg", &wc)) return;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "#commdlg";
    RegisterClass(&wc);
}

} // namespace

int buttonBoxId(QWidget* focused, QWidget* dialog) {
    auto* button = qobject_cast<QAbstractButton*>(focused);
    if (!button) return 0;
    for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>()) {
        // A button that belongs to another box has InvalidRole here, so the search goes on to the
        // next box.
        switch (box->buttonRole(button)) {
        case QDialogButtonBox::AcceptRole:
        case QDialogButtonBox::YesRole:
        case QDialogButtonBox::ApplyRole: return IDOK;
        case QDialogButtonBox::RejectRole:
        case QDialogButtonBox::NoRole: return IDCANCEL;
        default: break;
        }
    }
    return 0;
}

CommonDialogFocus::CommonDialogFocus(QWidget* d, HWND owner, std::function<int(QWidget*)> f)
    : dialog(d), idOf(std::move(f)) {
    registerStandInClass();
    handle = CreateWindow("#commdlg", "", WS_POPUP, 0, 0, 1, 1, owner, nullptr, nullptr, nullptr);
    noteQtFocus(handle);
    connection = QObject::connect(qApp, &QApplication::focusChanged, dialog,
                                  [this](QWidget*, QWidget* now) { follow(now); });
    // The signal reports only later changes, so focus already inside the dialog is picked up here.
    follow(QApplication::focusWidget());
}

CommonDialogFocus::~CommonDialogFocus() {
    // The lambda holds this, so it must not outlive the object.
    QObject::disconnect(connection);
    if (isLiveWindow(handle)) DestroyWindow(handle); // its stand-ins with it
}

void CommonDialogFocus::follow(QWidget* now) {
    // A null or outside widget leaves the last noted focus standing.
    if (!now || !isLiveWindow(handle) || (now != dialog && !dialog->isAncestorOf(now))) return;
    int id = idOf(now);
    noteQtFocus(id ? standIn(id) : handle);
}

HWND CommonDialogFocus::standIn(int id) {
    auto it = controls.find(id);
    if (it != controls.end() && isLiveWindow(it->second)) return it->second;
    // For a WS_CHILD window the menu argument carries the control id.
    HWND c = CreateWindow("#commdlg", "", WS_CHILD, 0, 0, 1, 1, handle,
                          reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    controls[id] = c;
    return c;
}
