// GetOpenFileName on Qt's own file dialog: the filter pairs, the starting folder, the flags,
// and the hook with WM_INITDIALOG and the file-accepted message.
#include "platform/commdlg_file.h"
#include "platform/commdlg_focus.h"
#include "platform/testseam.h"
#include "platform/window_qt.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QWindow>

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
        for (const QString& pat : patterns.split(';', Qt::SkipEmptyParts)) {
            f.patterns << pat.trimmed();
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
    } fields[] = {{"fileNameEdit", FILEOPEN_ID_NAME}, {"fileTypeCombo", FILEOPEN_ID_TYPES},
                  {"listView", FILEOPEN_ID_FILES},    {"treeView", FILEOPEN_ID_FILES},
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

class OpenDialog : public QFileDialog {
  public:
    OpenDialog(OPENFILENAME* o, HWND d, UINT okMessage) : ofn(o), dlg(d), okMsg(okMessage) {
        // However the dialog closes (Qt's own buttons and keys included), the loop ends.
        connect(this, &QDialog::finished, this, [this] { done = true; });
    }
    bool done = false;
    bool chosen = false;
    QString path;

    void accept() override {
        QStringList files = selectedFiles();
        if (files.isEmpty()) return;
        QString p = files.first();
        if (!acceptable(ofn, p)) return; // the dialog itself tells the user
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
};

} // namespace

DWORD CommDlgExtendedError() { return lastError; }

BOOL GetOpenFileName(OPENFILENAME* ofn) {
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
    QString title = ofn->lpstrTitle ? QString::fromUtf8(ofn->lpstrTitle) : QStringLiteral("Open");
    QString startDir =
        ofn->lpstrInitialDir ? QString::fromUtf8(ofn->lpstrInitialDir) : QDir::homePath();
    QString startName = ofn->lpstrFile ? QString::fromUtf8(ofn->lpstrFile) : QString();
    HWND dlg = dialogHandle(ofn->hwndOwner);

    if (SeamEnabled()) {
        std::string list;
        for (const FilterPair& f : filters)
            list += toApp(qtFilter(f)) + ";;";
        SeamRecord(SeamShown{SeamKind::OpenFileDialog, "", toApp(title), list,
                             static_cast<UINT>(ofn->Flags)});
        callHook(ofn, dlg, WM_INITDIALOG, 0);
        SeamAnswer a;
        BOOL result = FALSE;
        if (SeamTake(SeamKind::OpenFileDialog, a) && a.result) {
            QString p = QString::fromStdString(a.path);
            if (QFileInfo(p).isRelative()) p = QDir(startDir).filePath(p);
            if (acceptable(ofn, p) && fillResult(ofn, p))
                result = callHook(ofn, dlg, okMessage, 0) ? FALSE : TRUE;
        }
        DestroyWindow(dlg);
        return result;
    }

    OpenDialog box(ofn, dlg, okMessage);
    box.setOption(QFileDialog::DontUseNativeDialog, true);
    box.setWindowTitle(title);
    box.setAcceptMode(QFileDialog::AcceptOpen);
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
    callHook(ofn, dlg, WM_INITDIALOG, 0);
    // F1 inside the dialog asks about the field that has the focus, not a control behind it.
    CommonDialogFocus focus(&box, ofn->hwndOwner, [&box](QWidget* w) { return fileFieldId(w, &box); });
    runForeignModal(&box, ofn->hwndOwner, MSGF_DIALOGBOX, [&] { return box.done; });
    if (box.chosen) {
        int selected = static_cast<int>(names.indexOf(box.selectedNameFilter()));
        if (selected >= 0) ofn->nFilterIndex = static_cast<DWORD>(selected + 1);
    }
    DestroyWindow(dlg);
    return box.chosen ? TRUE : FALSE;
}
