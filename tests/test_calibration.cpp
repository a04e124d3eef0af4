// Printer calibration: the stored text, the profile section, and the correction computed from
// where the calibration page's crosses landed.
#include "print/calibration.h"
#include "common/state.h"
#include "support/sheetprint.h"

#include "platform/print.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

const QString kFile25 = FIXTURES_DIR "/addresses_25.lbl";

// A page rendered to grey pixels (pdftoppm), to find where lines were drawn.
struct GreyPage {
    int width = 0, height = 0;
    QByteArray pixels;
    bool dark(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height && uchar(pixels[y * width + x]) < 128;
    }
};

bool renderPage(const QString& pdf, int dpi, GreyPage& page) {
    QProcess p;
    p.start("pdftoppm", {"-r", QString::number(dpi), "-gray", "-singlefile", pdf});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return false;
    QByteArray out = p.readAllStandardOutput();
    // P5 header: magic, width, height, maxval, each ended by white space.
    QList<QByteArray> head;
    int pos = 0;
    while (head.size() < 4 && pos < out.size()) {
        int end = pos;
        while (end < out.size() && !QChar(out[end]).isSpace())
            ++end;
        head << out.mid(pos, end - pos);
        pos = end + 1;
    }
    if (head.size() < 4 || head[0] != "P5") return false;
    page.width = head[1].toInt();
    page.height = head[2].toInt();
    page.pixels = out.mid(pos);
    return page.pixels.size() >= page.width * page.height;
}

// The row (or column) near `around` with the most dark pixels over [from, to] of the other axis.
int darkestLine(const GreyPage& g, bool row, int around, int from, int to) {
    int best = -1, bestCount = 0;
    for (int k = around - 30; k <= around + 30; ++k) {
        int count = 0;
        for (int t = from; t <= to; ++t)
            count += row ? g.dark(t, k) : g.dark(k, t);
        if (count > bestCount) best = k, bestCount = count;
    }
    return best;
}

} // namespace

class TestCalibration : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString profileText() {
        QFile f(dir.filePath("Mardex.ini"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

  private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        qputenv("MARDEX_PROFILE_DIR", dir.path().toLocal8Bit());
    }

    void texts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("stored"); // as formatCalibration writes it back
        QTest::newRow("offsets only") << ".03,-.02" << true << ".03,-.02,1,1";
        QTest::newRow("all four") << ".03,-.02,1,1.002" << true << ".03,-.02,1,1.002";
        QTest::newRow("leading zeros and blanks")
            << " 0.030 , -0.020 ,1.000, 0.998" << true << ".03,-.02,1,.998";
        QTest::newRow("whole numbers") << "1,-1,1,1" << true << "1,-1,1,1";
        QTest::newRow("three fields") << ".1,.1,1" << false << "";
        QTest::newRow("five fields") << ".1,.1,1,1,1" << false << "";
        QTest::newRow("offset past 2 in") << "2.5,0" << false << "";
        QTest::newRow("scale 0") << "0,0,0,1" << false << "";
        QTest::newRow("scale 3") << "0,0,1,3" << false << "";
        QTest::newRow("words") << "left,up" << false << "";
        QTest::newRow("trailing comma") << ".1,.1," << false << "";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("comma decimal") << "0,03;0,02" << false << "";
    }
    void texts() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, stored);
        Calibration c{9, 9, 9, 9};
        QCOMPARE(parseCalibration(text.toUtf8().constData(), c), valid);
        if (!valid) {
            QCOMPARE(c.dx, 9.0); // a refused text leaves the calibration as it was
            return;
        }
        QCOMPARE(QString::fromStdString(formatCalibration(c)), stored);
        Calibration again;
        QVERIFY(parseCalibration(formatCalibration(c).c_str(), again));
        QCOMPARE(formatCalibration(again), formatCalibration(c));
    }

    void storedPerPrinter() {
        QVERIFY(writeCalibration("Office", Calibration{.03, -.02, 1, 1.002}));
        QVERIFY(writeCalibration("PDF", Calibration{.01, 0, 1, 1}));
        QVERIFY(profileText().contains("[Calibration]"));
        QVERIFY(profileText().contains("Office=.03,-.02,1,1.002"));
        Calibration c = readCalibration("office"); // profile keys match in any case
        QCOMPARE(c.dx, .03);
        QCOMPARE(c.sy, 1.002);
        auto list = storedCalibrations();
        QCOMPARE(int(list.size()), 2);
        QCOMPARE(QString::fromStdString(list[0].first), QStringLiteral("Office"));
        QCOMPARE(QString::fromStdString(list[1].second), QStringLiteral(".01,0,1,1"));

        // The identity removes the key; a printer without a key is not moved.
        QVERIFY(writeCalibration("PDF", Calibration{}));
        QVERIFY(!profileText().contains("PDF="));
        Calibration none = readCalibration("PDF");
        QCOMPARE(none.dx, 0.0);
        QCOMPARE(none.sx, 1.0);
        // A hand-edited value that does not parse counts as none; an implausible one is refused.
        QFile f(dir.filePath("Mardex.ini"));
        QVERIFY(f.open(QIODevice::Append));
        f.write("Broken=1;2\n");
        f.close();
        QCOMPARE(readCalibration("Broken").dx, 0.0);
        QVERIFY(!writeCalibration("Office", Calibration{0, 0, 5, 1}));
        QCOMPARE(readCalibration("Office").dx, .03);
    }

    void positionsMoveAndScale() {
        jobCalibration = Calibration{.1, -.05, 1.01, .99};
        QCOMPARE(calibratedX(0, 300), 30);
        QCOMPARE(calibratedY(0, 300), -15);
        QCOMPARE(calibratedX(2400, 300), 30 + 2424);
        QCOMPARE(calibratedY(3000, 300), -15 + 2970);
        jobCalibration = Calibration{};
        QCOMPARE(calibratedX(1234, 600), 1234);
        QCOMPARE(calibratedY(-7, 600), -7);
    }

    // A printer that puts position q (from the paper's corner) at e + k q: the crosses measured
    // on its page give the correction that lands every position where it was meant to be.
    void correctionFromCrosses_data() {
        QTest::addColumn<double>("ex");
        QTest::addColumn<double>("ey");
        QTest::addColumn<double>("kx");
        QTest::addColumn<double>("ky");
        QTest::newRow("exact printer") << 0.0 << 0.0 << 1.0 << 1.0;
        QTest::newRow("offset only") << 0.04 << -0.06 << 1.0 << 1.0;
        QTest::newRow("offset and scale") << -0.02 << 0.03 << 1.003 << 0.996;
    }
    void correctionFromCrosses() {
        QFETCH(double, ex);
        QFETCH(double, ey);
        QFETCH(double, kx);
        QFETCH(double, ky);
        const CrossPlaces at = crossPlaces(8.5, 11, 0.25, 0.5, 8.0, 10.0);
        double ax = ex + kx * at.ax, ay = ey + ky * at.ay;
        double bx = ex + kx * at.bx, by = ey + ky * at.by;
        Calibration c;
        QVERIFY(calibrationFromCrosses(ax, ay, bx, by, at, c));
        for (double p : {0.0, 1.0, 4.2, 7.9}) {
            QVERIFY(std::fabs(ex + kx * (c.dx + c.sx * p) - p) < 1e-5);
            QVERIFY(std::fabs(ey + ky * (c.dy + c.sy * p) - p) < 1e-5);
        }
        if (ex == 0 && kx == 1) QCOMPARE(formatCalibration(c), std::string("0,0,1,1"));
    }

    // The crosses stand at round distances from the paper's corner, inside what the printer
    // prints: an inch in where the margins allow, half inches further in where they do not.
    void crossesFromThePapersCorner_data() {
        QTest::addColumn<double>("paperW");
        QTest::addColumn<double>("paperH");
        QTest::addColumn<double>("margin");
        QTest::addColumn<double>("ax");
        QTest::addColumn<double>("by");
        QTest::addColumn<double>("bx");
        QTest::newRow("Letter, whole page") << 8.5 << 11.0 << 0.0 << 1.0 << 10.0 << 7.5;
        QTest::newRow("Letter, quarter inch") << 8.5 << 11.0 << 0.25 << 1.0 << 10.0 << 7.5;
        QTest::newRow("A4, whole page") << 210 / 25.4 << 297 / 25.4 << 0.0 << 1.0 << 10.5 << 7.0;
        QTest::newRow("Letter, inch margins") << 8.5 << 11.0 << 1.0 << 1.5 << 9.5 << 7.0;
    }
    void crossesFromThePapersCorner() {
        QFETCH(double, paperW);
        QFETCH(double, paperH);
        QFETCH(double, margin);
        QFETCH(double, ax);
        QFETCH(double, by);
        QFETCH(double, bx);
        CrossPlaces at =
            crossPlaces(paperW, paperH, margin, margin, paperW - 2 * margin, paperH - 2 * margin);
        QCOMPARE(at.ax, ax);
        QCOMPARE(at.ay, ax);
        QCOMPARE(at.bx, bx);
        QCOMPARE(at.by, by);
    }

    // The calibration page on the PDF printer (Letter): the crosses at 1, 1 and 7.5, 10 inches
    // from the paper's corner, the inch ruler 6 inches and the millimetre ruler 150 mm long.
    void calibrationPageMarks() {
        DEVMODE dm{};
        QString pdf = dir.filePath("calibration.pdf");
        QByteArray path = pdf.toLocal8Bit();
        std::strncpy(dm.dmOutputFile, path.constData(), sizeof dm.dmOutputFile - 1);
        dm.dmFields = DM_OUTPUTFILE;
        PrintPaperFromName("Letter", &dm);
        HDC dc = CreateDC(PDF_PRINTER_DRIVER, PDF_PRINTER_DEVICE, PDF_PRINTER_PORT, &dm);
        QVERIFY(dc);
        DOCINFO info{10, "calibration", nullptr};
        QVERIFY(StartDoc(dc, &info) > 0);
        StartPage(dc);
        drawCalibrationPage(dc, "PDF");
        EndPage(dc);
        QVERIFY(EndDoc(dc) >= 0);
        DeleteDC(dc);

        const int r = 100; // pixels per inch of the rendering
        GreyPage g;
        QVERIFY(renderPage(pdf, r, g));
        QCOMPARE(g.width, int(8.5 * r));
        QCOMPARE(g.height, 11 * r);
        struct Cross {
            int x, y;
        };
        for (Cross c : {Cross{r, r}, Cross{g.width - r, g.height - r}}) {
            QVERIFY(qAbs(darkestLine(g, true, c.y, c.x - r / 5, c.x + r / 5) - c.y) <= 1);
            QVERIFY(qAbs(darkestLine(g, false, c.x, c.y - r / 5, c.y + r / 5) - c.x) <= 1);
        }
        // The rulers' base lines: where each dark run on its row starts and ends.
        auto extent = [&](double yInches, int& first, int& last) {
            int y = darkestLine(g, true, int(yInches * r), r / 2, 8 * r);
            first = -1;
            last = -1;
            for (int x = 0; x < g.width; ++x)
                if (g.dark(x, y)) {
                    if (first < 0) first = x;
                    last = x;
                    if (!g.dark(x + 1, y) && !g.dark(x + 2, y)) break;
                }
        };
        int first, last;
        extent(2.0, first, last);
        QVERIFY2(qAbs(first - r) <= 1 && qAbs(last - 7 * r) <= 1,
                 qPrintable(QString("%1..%2").arg(first).arg(last)));
        extent(2.6, first, last);
        QVERIFY2(qAbs(first - r) <= 1 && qAbs(last - (r + qRound(150 * r / 25.4))) <= 1,
                 qPrintable(QString("%1..%2").arg(first).arg(last)));
    }

    void impossibleMeasures() {
        Calibration c{7, 7, 1, 1};
        const CrossPlaces letter;
        QVERIFY(!calibrationFromCrosses(1, 1, 1, 1, letter, c));    // both crosses on one spot
        QVERIFY(!calibrationFromCrosses(7.5, 10, 1, 1, letter, c)); // swapped
        CrossPlaces cramped{1, 1, 1.25, 1.25};
        QVERIFY(!calibrationFromCrosses(1, 1, 7.5, 10, cramped, c)); // no room for two crosses
        QCOMPARE(c.dx, 7.0);
    }

    // The command line's calibration, run as a user runs it.
    // Only a printer there is takes a correction; PDF is the built-in printer's name.
    void calibrateKnownPrintersOnly() {
        CliFolder f;
        MardexRun r = f.mardex({"--calibrate", "NoSuchQueue", ".1,.1"});
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.startsWith("mardex: no printer NoSuchQueue; known: PDF"), qPrintable(r.err));
        QVERIFY(!f.contents().contains("NoSuchQueue"));
        r = f.mardex({"--calibrate", "PDF", ".1,.1"});
        QCOMPARE(r.status, 0);
        QVERIFY(f.contents().contains("PDF=.1,.1,1,1"));
    }

    // A calibration of the PDF printer moves every text by exactly its offset and scale: within
    // one device unit (1/300 in) of origin + offset + scale x position.
    void calibrationMovesEveryText() {
        CliFolder f;
        MardexRun r = f.mardex({"--print", kFile25, "--sheet", "5160", "--output", "plain.pdf"});
        QCOMPARE(r.status, 0);
        r = f.mardex({"--calibrate", "PDF", ".1,-.05,1.01,.99"});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out.trimmed(), QString("calibration.PDF: .1,-.05,1.01,.99"));
        QVERIFY(f.contents().contains("[Calibration]\nPDF=.1,-.05,1.01,.99"));
        r = f.mardex({"--show-settings"});
        QVERIFY(r.out.contains("calibration.PDF: .1,-.05,1.01,.99\n"));
        r = f.mardex({"--print", kFile25, "--sheet", "5160", "--output", "moved.pdf"});
        QCOMPARE(r.status, 0);
        std::map<QString, At> plain = positions(f.dir.filePath("plain.pdf")),
                              moved = positions(f.dir.filePath("moved.pdf"));
        QCOMPARE(int(moved.size()), 25);
        const double unit = 72.0 / 300;
        for (const auto& [word, at] : plain) {
            QVERIFY2(std::fabs(moved[word].x - (0.1 * 72 + 1.01 * at.x)) <= unit,
                     qPrintable(QString("%1 x %2 from %3").arg(word).arg(moved[word].x).arg(at.x)));
            QVERIFY2(std::fabs(moved[word].y - (-0.05 * 72 + 0.99 * at.y)) <= unit,
                     qPrintable(QString("%1 y %2 from %3").arg(word).arg(moved[word].y).arg(at.y)));
        }
        // 0,0 removes the correction: the next print lands as the first one.
        r = f.mardex({"--calibrate", "PDF", "0,0"});
        QCOMPARE(r.status, 0);
        QVERIFY(!f.contents().contains("PDF="));
        r = f.mardex({"--print", kFile25, "--sheet", "5160", "--output", "again.pdf"});
        std::map<QString, At> again = positions(f.dir.filePath("again.pdf"));
        QCOMPARE(again[name(25)].x, plain[name(25)].x);
        QCOMPARE(again[name(25)].y, plain[name(25)].y);
    }

    void calibrationPageOnThePdfPrinter() {
        CliFolder f;
        MardexRun r = f.mardex({"--calibration-page", "--output", "cal.pdf"});
        QCOMPARE(r.status, 0);
        QVERIFY(r.err.contains("calibration page printed on PDF"));
        QVector<PdfWord> words;
        QVERIFY(readPdfWords(f.dir.filePath("cal.pdf"), words));
        QString text;
        for (const PdfWord& w : words)
            text += w.text + " ";
        QVERIFY2(text.contains("Measure from the LEFT edge of the paper"), qPrintable(text));
        QVERIFY(text.contains("A at 1.000 in across, 1.000 in down;"));
        QVERIFY(text.contains("B at 7.500 in across, 10.000 in down."));
    }
};

QTEST_MAIN(TestCalibration)
#include "test_calibration.moc"
