// GetOpenFileName and GetSaveFileName on Qt's own file dialog: the filter pairs, the starting
// folder, the flags, the hook with WM_INITDIALOG and the file-accepted message, and the question
// before a file is replaced.
#include "platform/commdlg_file.h"
#include "platform/commdlg_focus.h"
#include "platform/testseam.h"
#include "platform/window_qt.h"

#include <QApplication>
#include <QFileDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QStandardPaths>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWindow>

#include <cstdio>
#include <cstring>

namespace {

DWORD lastError = 0;

struct FilterPair {
    QString description;
    QStringList patterns;
};

// Reads the zero-separated pairs up to the empty text that ends the list.
std::vector<FilterPair> readFilters(const char* list) {
    std::vector<FilterPair> out;
    if (!list) return out;
    const char* p = list;
    while (*p) {
        FilterPair f;
        f.description = QString::fromUtf8(p);
        p += std::strlen(p) + 1;
        QString patterns = QString::fromUtf8(p);
        if (*p) p += std::strlen(p) + 1;
        for (const QString& raw : patterns.split(';', Qt::SkipEmptyParts)) {
            // "*.*" is every file on the original, names without a dot included.
            QString pat = raw.trimmed() == "*.*" ? QStringLiteral("*") : raw.trimmed();
            f.patterns << pat;
            // Names on this system are case-sensitive; the original's were not.
            if (pat.toUpper() != pat) f.patterns << pat.trimmed().toUpper();
        }
        out.push_back(f);
    }
    return out;
}

QString qtFilter(const FilterPair& f) { return f.description + " (" + f.patterns.join(' ') + ")"; }

// The id of the Open dialog's field that holds the focused widget.
int fileFieldId(QWidget* focused, QWidget* dialog) {
    if (int button = buttonBoxId(focused, dialog)) return button;
    static const struct {
        const char* name;
        int id;
    } fields[] = {{"fileNameEdit", FILEOPEN_ID_NAME},  {"fileTypeCombo", FILEOPEN_ID_TYPES},
                  {"listView", FILEOPEN_ID_FILES},     {"treeView", FILEOPEN_ID_FILES},
                  {"lookInCombo", FILEOPEN_ID_FOLDER}, {"sidebar", FILEOPEN_ID_PLACES}};
    for (QWidget* w = focused; w && w != dialog; w = w->parentWidget())
        for (const auto& f : fields)
            if (w->objectName() == f.name) return f.id;
    return IDOK;
}

// A window that stands for the dialog in the hook's calls.
HWND dialogHandle(HWND owner) {
    WNDCLASS wc{};
    if (!GetClassInfo(nullptr, "#commdlg", &wc)) {
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "#commdlg";
        RegisterClass(&wc);
    }
    return CreateWindow("#commdlg", "Open", WS_POPUP, 0, 0, 1, 1, owner, nullptr, nullptr, nullptr);
}

UINT callHook(OPENFILENAME* ofn, HWND dlg, UINT message, WPARAM wParam) {
    if (!(ofn->Flags & OFN_ENABLEHOOK) || !ofn->lpfnHook) return 0;
    return ofn->lpfnHook(dlg, message, wParam, reinterpret_cast<LPARAM>(ofn));
}

// Puts the chosen path into the record; false when the buffer is too small.
bool fillResult(OPENFILENAME* ofn, const QString& path) {
    std::string full = toApp(QDir::toNativeSeparators(path));
    if (!ofn->lpstrFile || ofn->nMaxFile <= full.size()) {
        lastError = FNERR_BUFFERTOOSMALL;
        return false;
    }
    std::memcpy(ofn->lpstrFile, full.c_str(), full.size() + 1);
    size_t slash = full.find_last_of('/');
    size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = full.find_last_of('.');
    ofn->nFileOffset = static_cast<WORD>(nameAt);
    ofn->nFileExtension =
        static_cast<WORD>(dot != std::string::npos && dot > nameAt ? dot + 1 : full.size());
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
        std::string name = full.substr(nameAt);
        size_t n = std::min(name.size(), static_cast<size_t>(ofn->nMaxFileTitle - 1));
        std::memcpy(ofn->lpstrFileTitle, name.data(), n);
        ofn->lpstrFileTitle[n] = 0;
    }
    return true;
}

bool acceptable(const OPENFILENAME* ofn, const QString& path) {
    QFileInfo fi(path);
    if ((ofn->Flags & OFN_PATHMUSTEXIST) && !fi.absoluteDir().exists()) return false;
    if ((ofn->Flags & OFN_FILEMUSTEXIST) && !fi.isFile()) return false;
    return true;
}

// A file to write that exists is taken only when the user agrees to replace it.
bool replaceAgreed(const OPENFILENAME* ofn, bool save, const QString& title, const QString& path) {
    if (!save || !(ofn->Flags & OFN_OVERWRITEPROMPT) || !QFileInfo::exists(path)) return true;
    std::string text =
        toApp(QDir::toNativeSeparators(path)) + " already exists.\nDo you want to replace it?";
    return MessageBox(ofn->hwndOwner, text.c_str(), toApp(title).c_str(),
                      MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
}

// What Enter (and the Open button) does with the name as it stands.
enum class EnterAction { Nothing, IntoFolder, Choose };

EnterAction enterAction(const OPENFILENAME* ofn, const QString& path) {
    if (path.isEmpty()) return EnterAction::Nothing;
    if (QFileInfo(path).isDir()) return EnterAction::IntoFolder;
    return acceptable(ofn, path) ? EnterAction::Choose : EnterAction::Nothing;
}

class OpenDialog : public QFileDialog {
  public:
    OpenDialog(OPENFILENAME* o, HWND d, UINT okMessage, bool s)
        : ofn(o), dlg(d), okMsg(okMessage), save(s) {
        // However the dialog closes (Qt's own buttons and keys included), the loop ends.
        connect(this, &QDialog::finished, this, [this] { done = true; });
    }
    bool done = false;
    bool chosen = false;
    QString path;

    // The Open button is enabled exactly when Enter would do something: Qt's own rule differs
    // for typed paths, so every change it makes to the button is looked at again.
    void watchOpenButton() {
        for (QDialogButtonBox* box : findChildren<QDialogButtonBox*>())
            if (QPushButton* b = box->button(QDialogButtonBox::Open)) openButton = b;
        if (openButton) openButton->installEventFilter(this);
        if (auto* name = findChild<QLineEdit*>("fileNameEdit"))
            connect(name, &QLineEdit::textChanged, this, [this] { updateOpenButton(); });
        updateOpenButton();
    }
    // The name typed (relative to the folder shown), else the entry selected in the list.
    QString target() {
        auto* name = findChild<QLineEdit*>("fileNameEdit");
        QString typed = name ? name->text().trimmed() : QString();
        // Nothing typed: nothing to act on. (A file clicked in the list puts its name here; Qt's
        // own selectedFiles() falls back to the folder shown, which Enter does not open.)
        if (typed.isEmpty()) return QString();
        if (typed == "~" || typed.startsWith("~/")) typed = QDir::homePath() + typed.mid(1);
        return QDir::cleanPath(QFileInfo(typed).isAbsolute() ? typed
                                                             : directory().absoluteFilePath(typed));
    }
    void updateOpenButton() {
        if (!openButton || adjusting) return;
        bool on = enterAction(ofn, target()) != EnterAction::Nothing;
        if (openButton->isEnabled() == on) return;
        adjusting = true;
        openButton->setEnabled(on);
        adjusting = false;
    }
    bool eventFilter(QObject* obj, QEvent* e) override {
        // At once, so that no event loop pass ever shows Qt's own state of the button.
        if (obj == openButton && e->type() == QEvent::EnabledChange && !adjusting)
            updateOpenButton();
        return QFileDialog::eventFilter(obj, e);
    }

    void accept() override {
        QString p = target();
        if (p.isEmpty()) return;
        // A folder typed (or selected) is gone into, as on the original.
        if (enterAction(ofn, p) == EnterAction::IntoFolder) {
            setDirectory(p);
            if (auto* name = findChild<QLineEdit*>("fileNameEdit")) name->clear();
            return;
        }
        if (!acceptable(ofn, p)) return; // the dialog itself tells the user
        if (!replaceAgreed(ofn, save, windowTitle(), p)) return;
        if (!fillResult(ofn, p)) {
            lastError = 0;
            return;
        }
        if (callHook(ofn, dlg, okMsg, 0)) return; // the hook refuses this name
        path = p;
        chosen = true;
        done = true;
        hide();
    }
    void reject() override {
        done = true;
        hide();
    }

  private:
    OPENFILENAME* ofn;
    HWND dlg;
    UINT okMsg;
    bool save;
    QPointer<QPushButton> openButton;
    bool adjusting = false;
};

BOOL fileDialog(OPENFILENAME* ofn, bool save) {
    lastError = 0;
    if (!ofn || ofn->lStructSize < 72) {
        lastError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (!qApp) {
        lastError = CDERR_INITIALIZATION;
        return FALSE;
    }
    std::vector<FilterPair> filters = readFilters(ofn->lpstrFilter);
    UINT okMessage = RegisterWindowMessage(FILEOKSTRING);
    QString title = ofn->lpstrTitle ? QString::fromUtf8(ofn->lpstrTitle)
                    : save          ? QStringLiteral("Save As")
                                    : QStringLiteral("Open");
    QString startDir =
        ofn->lpstrInitialDir ? QString::fromUtf8(ofn->lpstrInitialDir) : QDir::homePath();
    QString startName = ofn->lpstrFile ? QString::fromUtf8(ofn->lpstrFile) : QString();
    HWND dlg = dialogHandle(ofn->hwndOwner);

    if (SeamEnabled()) {
        std::string list;
        for (const FilterPair& f : filters)
            list += toApp(qtFilter(f)) + ";;";
        SeamKind kind = save ? SeamKind::SaveFileDialog : SeamKind::OpenFileDialog;
        // A save dialog shows where it starts: the folder, a slash, and the name offered.
        std::string shown = save ? toApp(QDir(startDir).filePath(startName)) : list;
        SeamRecord(SeamShown{kind, "", toApp(title), shown, static_cast<UINT>(ofn->Flags)});
        callHook(ofn, dlg, WM_INITDIALOG, 0);
        SeamAnswer a;
        BOOL result = FALSE;
        if (SeamTake(kind, a) && a.result) {
            QString p = QString::fromStdString(a.path);
            if (QFileInfo(p).isRelative()) p = QDir(startDir).filePath(p);
            if (acceptable(ofn, p) && replaceAgreed(ofn, save, title, p) && fillResult(ofn, p))
                result = callHook(ofn, dlg, okMessage, 0) ? FALSE : TRUE;
        }
        DestroyWindow(dlg);
        return result;
    }

    OpenDialog box(ofn, dlg, okMessage, save);
    box.setOption(QFileDialog::DontUseNativeDialog, true);
    // The question before a file is replaced is ours (replaceAgreed), the same as in tests.
    box.setOption(QFileDialog::DontConfirmOverwrite, true);
    box.setWindowTitle(title);
    box.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (save && ofn->lpstrDefExt) box.setDefaultSuffix(QString::fromUtf8(ofn->lpstrDefExt));
    box.setFileMode((ofn->Flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                     : QFileDialog::AnyFile);
    box.setDirectory(startDir);
    if (!startName.isEmpty()) box.selectFile(startName);
    QStringList names;
    for (const FilterPair& f : filters)
        names << qtFilter(f);
    if (!names.isEmpty()) {
        box.setNameFilters(names);
        int index = ofn->nFilterIndex >= 1 && ofn->nFilterIndex <= static_cast<DWORD>(names.size())
                        ? static_cast<int>(ofn->nFilterIndex) - 1
                        : 0;
        box.selectNameFilter(names[index]);
    }
    if (isLiveWindow(ofn->hwndOwner) && ofn->hwndOwner->frame) {
        box.winId();
        QWidget* ow = ofn->hwndOwner->frame->window();
        ow->winId();
        if (box.windowHandle() && ow->windowHandle())
            box.windowHandle()->setTransientParent(ow->windowHandle());
    }
    box.watchOpenButton();
    callHook(ofn, dlg, WM_INITDIALOG, 0);
    // F1 inside the dialog asks about the field that has the focus, not a control behind it.
    CommonDialogFocus focus(&box, ofn->hwndOwner,
                            [&box](QWidget* w) { return fileFieldId(w, &box); });
    runForeignModal(&box, ofn->hwndOwner, MSGF_DIALOGBOX, [&] { return box.done; });
    if (box.chosen) {
        int selected = static_cast<int>(names.indexOf(box.selectedNameFilter()));
        if (selected >= 0) ofn->nFilterIndex = static_cast<DWORD>(selected + 1);
    }
    DestroyWindow(dlg);
    return box.chosen ? TRUE : FALSE;
}

} // namespace

DWORD CommDlgExtendedError() { return lastError; }
BOOL GetOpenFileName(OPENFILENAME* ofn) { return fileDialog(ofn, false); }
BOOL GetSaveFileName(OPENFILENAME* ofn) { return fileDialog(ofn, true); }

int GetDocumentsFolder(LPSTR buf, int size) {
    if (!buf || size <= 0) return 0;
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty() || !QDir(dir).exists()) dir = QDir::homePath();
    std::string s = toApp(dir);
    int n = std::snprintf(buf, static_cast<size_t>(size), "%s", s.c_str());
    return n < size ? n : size - 1;
}
