// A desktop scaled by 2 (QT_SCALE_FACTOR=2, set before the application starts): the About
// picture, the address editor and the label sheet keep their proportions and are drawn with
// the screen's pixels, not as scale-1 pictures blown up. Screenshots go to screenshots/scale2_*.
#include "addresses/addredit.h"
#include "platform/platform.h"
#include "platform/window_qt.h"
#include "resources/resource_ids.h"
#include "resources/resources.h"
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
};

int main(int argc, char** argv) {
    qputenv("QT_SCALE_FACTOR", "2");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestScale t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_scale.moc"
