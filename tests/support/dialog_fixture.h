// What the tests of the Label, serial numbering and preferences dialogs share: a fresh profile
// read back key by key, the real main window, and a user's keys and clicks inside a dialog
// that the main window's command opens.
#pragma once

#include "support/sheet_fixture.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QList>

namespace dlgtest {

using namespace sheettest;

// A fresh profile (extra lines of [Mardex]), the settings loaded from it, and the main window.
struct DialogProfile {
    Profile profile;
    void prepare(const QByteArray& lines = QByteArray()) {
        // As the program starts: no example layout on top.
        QVERIFY(profile.files.startRun(lines));
        registerSheetClasses();
        SeamEnable(true);
        std::strcpy(helpFileName, "MHELP.hlp");
        static bool hooked = false; // the F1 hook, as start-up installs it
        if (!hooked) nextFilterHook = SetWindowsHook(WH_MSGFILTER, FILTERFUNC);
        hooked = true;
        if (!IsWindow(mainWindow))
            mainWindow = CreateWindow(mainClassName, "Mardex", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                                      0, 640, 480, nullptr, nullptr, appInstance, nullptr);
        runQueuedMessages();
        SeamReset();
    }
    std::string key(const char* name) const { return profile.files.key(name); }
    QByteArray file() const { return profile.files.contents(); }
};

// Runs the messages waiting for the dialog as its own loop would, dialog keys included.
inline void pump(HWND dlg) {
    QCoreApplication::processEvents();
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        if (!IsWindow(dlg) || !IsDialogMessage(dlg, &m)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        QCoreApplication::processEvents();
    }
}

inline QWidget* widget(HWND dlg, int id) {
    HWND c = GetDlgItem(dlg, id);
    return c ? c->frame.data() : nullptr;
}

// A real click on a control of the dialog.
inline void clickOn(HWND dlg, int id) {
    QWidget* w = widget(dlg, id);
    QVERIFY2(w, qPrintable(QString::number(id)));
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(8, w->height() / 2));
    pump(dlg);
}

// Keys typed into a field, after a click into it; with replace, the field is emptied first.
inline void typeInto(HWND dlg, int id, const QString& text, bool replace = true) {
    QWidget* w = widget(dlg, id);
    QVERIFY2(w, qPrintable(QString::number(id)));
    SetFocus(GetDlgItem(dlg, id));
    if (replace) SetDlgItemText(dlg, id, "");
    // Characters beyond Latin-1 come as a keyboard or input method gives them: a key event
    // carrying the character's text.
    for (char32_t c : text.toUcs4()) {
        if (c < 0x80)
            QTest::keyClick(w, static_cast<char>(c));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString::fromUcs4(&c, 1),
                                Qt::NoModifier);
    }
    pump(dlg);
}

inline std::string textOf(HWND dlg, int id) {
    char t[256];
    GetDlgItemText(dlg, id, t, sizeof t);
    return t;
}

// F1 pressed with the focus on control id (0: leave the focus where it is).
inline void pressF1(HWND dlg, int id) {
    if (id) SetFocus(GetDlgItem(dlg, id));
    QTest::keyClick(GetFocus()->frame.data(), Qt::Key_F1);
    pump(dlg);
}

// The next dialog box is answered by script, run inside its modal loop; the dialog stays open
// after the script unless the script ended it (then it ends with 0).
inline void answerDialog(std::function<void(HWND)> script) {
    SeamAnswer a;
    a.kind = SeamKind::Dialog;
    a.result = 0;
    a.onDialog = [script](HWND dlg) {
        ShowWindow(dlg, SW_SHOWNORMAL);
        pump(dlg);
        script(dlg);
    };
    SeamQueue(a);
}

inline void answerMessageBox(int button) {
    SeamAnswer a;
    a.kind = SeamKind::MessageBox;
    a.result = button;
    SeamQueue(a);
}

inline std::vector<std::string> messageBoxes() {
    std::vector<std::string> out;
    for (const SeamShown& s : SeamLog())
        if (s.kind == SeamKind::MessageBox) out.push_back(s.caption + ": " + s.text);
    return out;
}

// Every text of a dialog's buttons and statics fits inside its control at the desktop's font
// (a check box or radio button also holds its indicator); returns the texts that do not.
inline QStringList textsThatDoNotFit(HWND dlg) {
    QStringList bad;
    for (HWND c : dlg->children) {
        if (c->kind != WindowKind::Button && c->kind != WindowKind::Static) continue;
        QString text = QString::fromUtf8(c->text.c_str()).remove('&');
        if (text.isEmpty()) continue;
        QWidget* w = c->frame;
        int need = QFontMetrics(w->font()).horizontalAdvance(text);
        DWORD kind = c->style & 0x0F;
        if (c->kind == WindowKind::Button &&
            (kind == BS_AUTOCHECKBOX || kind == BS_AUTORADIOBUTTON))
            need += 18;
        else if (c->kind == WindowKind::Button && kind == BS_PUSHBUTTON)
            need += 4;
        else if (c->kind == WindowKind::Button && kind == BS_GROUPBOX)
            need += 12;
        if (need > w->width())
            bad << text + " (" + QString::number(need) + " > " + QString::number(w->width()) + ")";
    }
    return bad;
}

// Saves a picture of the dialog beside the test programs, for a person to look at.
inline void saveScreenshot(HWND dlg, const char* name) {
    QString dir = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(dir);
    QVERIFY(dlg->frame->grab().save(dir + "/" + name));
}

} // namespace dlgtest
