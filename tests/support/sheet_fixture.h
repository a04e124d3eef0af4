// What the label sheet tests share: a fresh profile with the PDF printer as default, the
// sheet's window classes, a stand-in main window, real mouse clicks on cell and button widgets,
// and the scripted address editor.
#pragma once

#include "addresses/addredit.h"
#include "addresses/addrfile.h"
#include "platform/globalmem.h"
#include "platform/platform.h"
#include "platform/testseam.h"
#include "platform/window_qt.h"
#include "print/printer.h"
#include "print/printjob.h"
#include "sheet/sheet.h"
#include "resources/resource_ids.h"
#include "resources/resources.h"
#include "shell/mainwnd.h"
#include "common/state.h"
#include "shell/session.h"
#include "support/profile.h"
#include "support/seam_windows.h"

#include <QTest>

#include <cstring>

#include <functional>
#include <string>
#include <vector>

namespace sheettest {

// The worked example's sheet: 2 columns, 5 rows of 4 x 1 inch labels, top margin .50, left
// margin .15, column gap .19.
inline void applyExampleLayout(int rows = 5, int columns = 2) {
    currentLayout.rows = static_cast<int16_t>(rows);
    currentLayout.columns = static_cast<int16_t>(columns);
    currentLayout.cellCount = static_cast<int16_t>(rows * columns);
    currentLayout.width = "4";
    currentLayout.height = "1";
    currentLayout.topMargin = ".50";
    currentLayout.leftMargin = ".15";
    currentLayout.columnGap = ".19";
    currentLayout.brand = "TEST";
    currentLayout.productCode = "T10";
    layOutCellTable();
}

// The program's own window classes, "LabelSheet" and "LabelWin" among them, as start-up
// registers them.
inline void registerSheetClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    installResources();
    std::strcpy(mainClassName, RES_MAIN_NAME);
    QCOMPARE(registerClasses(), 0);
}

struct Profile {
    ProfileFolder files;
    // A fresh profile directory with Mardex.ini (extra lines of [Mardex]) and the PDF printer
    // (or printer) as the default printer; starts a new run and lays out the example sheet.
    void prepare(const QByteArray& mardexLines = QByteArray(), const char* printer = kPdfPrinter) {
        QVERIFY(files.startRun(mardexLines, printer));
        applyExampleLayout();
        registerSheetClasses();
        SeamReset();
        SeamEnable(true);
    }
    QString path(const char* name) const { return files.path(name); }
};

// A stand-in for the main window, which owns the sheet.
inline HWND makeMainWindow() {
    mainWindow = createRecorderWindow("Mardex");
    return mainWindow;
}

// A sheet of the given client size, created as the main window creates it.
inline HWND openSheet(HWND owner, int width = 600, int height = 660) {
    HWND s = CreateWindow("LabelSheet", "Mardex - TEST:T10",
                          WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, 100, 40, width, height,
                          owner, nullptr, appInstance, nullptr);
    runQueuedMessages();
    return s;
}

inline QWidget* widgetOf(HWND h) { return h ? h->client.data() : nullptr; }

// A real left click in the middle of the window's widget, then every message it caused.
inline void click(HWND h) {
    QWidget* w = widgetOf(h);
    QVERIFY(w);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(w->width() / 2, w->height() / 2));
    runQueuedMessages();
}

inline void clickCell(int k) { click(cellTable[k].window); }

// The eight editor fields in template order: name, address 1, address 2, city, state,
// country, postal code, attention.
using Fields = std::vector<std::string>;

inline void typeFields(HWND dlg, const Fields& f) {
    for (size_t i = 0; i < f.size() && i < ADDRESS_FIELDS; ++i)
        SetDlgItemText(dlg, IDC_ADDR_NAME + static_cast<int>(i), f[i].c_str());
}

// The next ADDR_DE is answered by a user who types these fields and clicks OK (or Cancel).
inline void answerEditor(const Fields& f, bool ok = true) {
    SeamAnswer a;
    a.kind = SeamKind::Dialog;
    a.result = 0;
    a.onDialog = [f, ok](HWND dlg) {
        ShowWindow(dlg, SW_SHOWNORMAL);
        typeFields(dlg, f);
        HWND b = GetDlgItem(dlg, ok ? IDOK : IDCANCEL);
        QTest::mouseClick(b->frame.data(), Qt::LeftButton);
    };
    SeamQueue(a);
}

inline int shownCount(SeamKind kind, const char* name = nullptr) {
    int n = 0;
    for (const SeamShown& s : SeamLog())
        if (s.kind == kind && (!name || s.name == name)) ++n;
    return n;
}

// The metrics the print job used on the PDF printer: the printer font as the job left it.
inline void printerMetrics(int& aveW, int& lineH) {
    HDC dc = createPrinterDC();
    QVERIFY(dc);
    if (printerFont) SelectObject(dc, printerFont);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    DeleteDC(dc);
    aveW = tm.tmAveCharWidth;
    lineH = tm.tmHeight + tm.tmExternalLeading;
}

} // namespace sheettest
