// A desktop scaled by 2 (QT_SCALE_FACTOR=2, set before the application starts): the About
// picture, the address editor and the label sheet keep their proportions and are drawn with
// the screen's pixels, not as scale-1 pictures blown up. Screenshots go to screenshots/scale2_*.
#include "addresses/addredit.h"
#include "platform/platform.h"
#include "platform/window_qt.h"
#include "resources/resource_ids.h"
#include "resources/resources.h"
#include "sheet/sheet.h"
#include "shell/mainwnd.h"
#include "common/state.h"
#include "shell/session.h"
#include "support/seam_windows.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

namespace {

// The share of the image's 2 x 2 blocks that hold more than one colour: 0 for a picture made
// at half the size and blown up pixel for pixel.
double mixedBlocks(const QImage& img, QRect area) {
    int mixed = 0, total = 0;
    for (int y = area.top(); y + 1 <= area.bottom(); y += 2)
        for (int x = area.left(); x + 1 <= area.right(); x += 2) {
            QRgb a = img.pixel(x, y);
            ++total;
            if (img.pixel(x + 1, y) != a || img.pixel(x, y + 1) != a ||
                img.pixel(x + 1, y + 1) != a)
                ++mixed;
        }
    return total ? 100.0 * mixed / total : 0;
}

QString shotPath(const char* name) {
    QString dir = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(dir);
    return dir + "/" + name;
}

} // namespace

class TestScale : public QObject {
    Q_OBJECT
    QTemporaryDir profile;

  private slots:
    void initTestCase() {
        qputenv("MARDEX_PROFILE_DIR", profile.path().toUtf8());
        QCOMPARE(qApp->devicePixelRatio(), 2.0);
        installResources();
        std::strcpy(mainClassName, RES_MAIN_NAME);
        QVERIFY(registerClasses() != -1);
        loadStartupSettings();
    }

    // The About picture is drawn from its shapes at two pixels per unit.
    void aboutPictureAtScreenResolution() {
        HBITMAP picture = LoadBitmap(appInstance, MAKEINTRESOURCE(IDB_ABOUT));
        QVERIFY(picture);
        BITMAP bm{};
        QVERIFY(GetObject(picture, sizeof bm, &bm) > 0);
        // Its size is in units of the screen, as the main window lays the panel out.
        QCOMPARE(bm.bmWidth, 200);
        QCOMPARE(bm.bmHeight, 200);
        DeleteObject(picture);

        mainWindow = CreateWindow(mainClassName, "Mardex", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                  640, 480, nullptr, nullptr, appInstance, nullptr);
        QVERIFY(mainWindow);
        runQueuedMessages();
        QImage shot = mainWindow->client->grab().toImage();
        QCOMPARE(shot.width(), 2 * mainWindow->client->width());
        QVERIFY(shot.save(shotPath("scale2_main.png")));
        // The picture's frame at (10, 10) of the client area: (20, 20) on the screen.
        QCOMPARE(QColor(shot.pixel(20, 20)), QColor(0, 0, 0));
        QCOMPARE(QColor(shot.pixel(419, 419)), QColor(0, 0, 0));
        QCOMPARE(QColor(shot.pixel(423, 423)), QColor(192, 192, 192));
        double mixed = mixedBlocks(shot, QRect(20, 20, 400, 400));
        QVERIFY2(mixed > 1.0,
                 qPrintable(QString("%1% of the picture's blocks are mixed").arg(mixed)));
        DestroyWindow(mainWindow);
        mainWindow = nullptr;
    }

    // The editor is laid out in units of the screen and drawn with twice as many pixels; its
    // text is drawn at that resolution.
    void addressEditorKeepsItsProportions() {
        installResources();
        HWND dlg = CreateDialog(appInstance, "ADDR_DE", nullptr,
                                reinterpret_cast<DLGPROC_T>(ADDRENTERMSGPROC));
        QVERIFY(dlg);
        ShowWindow(dlg, SW_SHOWNORMAL);
        runQueuedMessages();
        SetDlgItemText(dlg, IDC_ADDR_NAME, "J. Smith");
        QImage shot = dlg->frame->grab().toImage();
        QVERIFY(shot.save(shotPath("scale2_editor.png")));
        QCOMPARE(shot.width(), 2 * dlg->frame->width());
        QCOMPARE(shot.height(), 2 * dlg->frame->height());
        double mixed = mixedBlocks(shot, shot.rect());
        QVERIFY2(mixed > 1.0,
                 qPrintable(QString("%1% of the editor's blocks are mixed").arg(mixed)));
        DestroyWindow(dlg);
    }

    // The sheet's text is fitted on the screen's own pixels: an address on a 4 x 2 inch label of
    // a sheet as small as this screen allows stays inside its outline, right and bottom.
    void sheetTextFitsItsLabel() {
        currentLayout.rows = 5;
        currentLayout.columns = 2;
        currentLayout.cellCount = 10;
        currentLayout.width = "4";
        currentLayout.height = "2";
        currentLayout.topMargin = ".5";
        currentLayout.leftMargin = ".16";
        currentLayout.columnGap = ".19";
        currentLayout.rowGap = "";
        layOutCellTable();
        multiLabelMode = 1;
        replicateMode = 0;
        addressFileOpen = 0;
        HWND sheet = CreateWindow("LabelSheet", "Mardex - TEST:10", WS_POPUP | WS_VISIBLE, 10, 10,
                                  612, 728, nullptr, nullptr, appInstance, nullptr);
        QVERIFY(sheet);
        runQueuedMessages();
        LabelCell& c = cellTable[0];
        const char* lines[] = {"Ann Lee", "1600 Glenarm Place", "Denver, CO 80202"};
        for (int j = 0; j < 3; ++j)
            QVERIFY(setCellLine(c, j, lines[j]));
        c.lineCount = 3;
        SetWindowWord(c.window, CELL_MARK_WORD, 1);
        SetFocus(cellTable[1].window); // no focus frame on the label looked at
        QImage img = c.window->client->grab().toImage();
        img.save(shotPath("scale2_small_label.png"));
        QCOMPARE(img.width(), 2 * c.window->client->width());
        auto dark = [](QRgb p) { return qRed(p) < 110 && qGreen(p) < 110 && qBlue(p) < 110; };
        // Inside the outline (one logical pixel in from the edge, two screen pixels wide).
        int right = -1, bottom = -1;
        for (int y = 8; y < img.height() - 6; ++y)
            for (int x = 8; x < img.width() - 6; ++x)
                if (dark(img.pixel(x, y))) {
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
        QVERIFY2(right > img.width() / 2, qPrintable(QString("text ends at %1").arg(right)));
        QVERIFY2(right < img.width() - 12,
                 qPrintable(QString("text reaches %1 of %2").arg(right).arg(img.width())));
        QVERIFY2(bottom < img.height() - 8,
                 qPrintable(QString("text reaches %1 of %2").arg(bottom).arg(img.height())));
        SendMessage(sheet, WM_CLOSE, 0, 0);
        runQueuedMessages();
    }
};

int main(int argc, char** argv) {
    qputenv("QT_SCALE_FACTOR", "2");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestScale t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_scale.moc"
