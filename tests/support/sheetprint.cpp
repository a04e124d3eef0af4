#include "support/sheetprint.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTest>

#include <cmath>

CliFolder::CliFolder() { profile("[Mardex]\nSerialNumberStart=100\n"); }

void CliFolder::profile(const QByteArray& text) {
    QFile f(dir.filePath("Mardex.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

QByteArray CliFolder::contents() const {
    QFile f(dir.filePath("Mardex.ini"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

MardexRun CliFolder::mardex(const QStringList& args) const {
    return runMardex(dir.path(), args, true, dir.path());
}

// Where each word that starts with prefix stands (its first appearance).
std::map<QString, At> positions(const QString& pdf, const QString& prefix) {
    QVector<PdfWord> words;
    std::map<QString, At> out;
    if (!readPdfWords(pdf, words)) return out;
    for (const PdfWord& w : words)
        if (w.text.startsWith(prefix) && !out.count(w.text))
            out[w.text] = At{w.page, w.xMin, w.yMin};
    return out;
}

QString name(int n) { return QString("Name%1").arg(n, 2, 10, QChar('0')); }

int TrueSheet::labelHolding(const PdfWord& word, double slack) const {
    for (int k = 0; k < columns * rows; ++k) {
        double left = (x0 + (k % columns) * dx) * 72, top = (y0 + (k / columns) * dy) * 72;
        if (word.xMin >= left - slack && word.xMax <= left + w * 72 + slack &&
            word.yMin >= top - slack && word.yMax <= top + h * 72 + slack)
            return k;
    }
    return -1;
}

// Every inked pixel of the first page, rendered at 300 pixels per inch, lies inside one of the
// sheet's true labels (a pixel of slack); every word's box stands in one label, and every label
// holds one name, up to the 25 addresses of the file.
void checkEveryTextInsideItsLabel(const QString& pdf, const TrueSheet& sheet) {
    QTemporaryDir tmp;
    QProcess render;
    render.start("pdftoppm", {"-r", "300", "-gray", "-png", "-f", "1", "-l", "1", "-singlefile",
                              pdf, tmp.filePath("page")});
    QVERIFY(render.waitForFinished(60000) && render.exitCode() == 0);
    QImage page(tmp.filePath("page.png"));
    QVERIFY(!page.isNull());
    page = page.convertToFormat(QImage::Format_Grayscale8);
    int inked = 0;
    for (int y = 0; y < page.height(); ++y) {
        const uchar* line = page.constScanLine(y);
        for (int x = 0; x < page.width(); ++x) {
            if (line[x] >= 128) continue;
            ++inked;
            bool inside = false;
            for (int k = 0; k < sheet.columns * sheet.rows && !inside; ++k) {
                double left = (sheet.x0 + (k % sheet.columns) * sheet.dx) * 300,
                       top = (sheet.y0 + (k / sheet.columns) * sheet.dy) * 300;
                inside = x + 1 >= left && x <= left + sheet.w * 300 && y + 1 >= top &&
                         y <= top + sheet.h * 300;
            }
            QVERIFY2(inside,
                     qPrintable(QString("ink at pixel %1, %2 is in no label").arg(x).arg(y)));
        }
    }
    QVERIFY(inked > 0);
    QVector<PdfWord> words;
    QVERIFY(readPdfWords(pdf, words));
    std::map<int, int> names;
    for (const PdfWord& w : words) {
        if (w.page != 1) continue;
        int k = sheet.labelHolding(w);
        QVERIFY2(k >= 0, qPrintable(QString("%1 at %2, %3 to %4, %5 is in no label")
                                        .arg(w.text)
                                        .arg(w.xMin)
                                        .arg(w.yMin)
                                        .arg(w.xMax)
                                        .arg(w.yMax)));
        if (w.text.startsWith("Name")) ++names[k];
    }
    QCOMPARE(int(names.size()), std::min(25, sheet.columns * sheet.rows));
    for (const auto& [label, count] : names)
        QCOMPARE(count, 1);
}

// The first name of each label starts the same distance inside it on every label of the first
// page: each label's origin within one dot (1/300 in) of the template's x0 + column x dx,
// y0 + row x dy.
void checkOriginsWithinADot(const QString& pdf, const TrueSheet& sheet) {
    QVector<PdfWord> words;
    QVERIFY(readPdfWords(pdf, words));
    double insideX = -1, insideY = -1;
    const double dot = 72.0 / 300;
    int checked = 0;
    for (const PdfWord& w : words) {
        if (w.page != 1 || !w.text.startsWith("Name")) continue;
        int k = sheet.labelHolding(w);
        QVERIFY(k >= 0);
        double dx = w.xMin - (sheet.x0 + (k % sheet.columns) * sheet.dx) * 72,
               dy = w.yMin - (sheet.y0 + (k / sheet.columns) * sheet.dy) * 72;
        if (insideX < 0) insideX = dx, insideY = dy;
        QVERIFY2(std::fabs(dx - insideX) <= dot + 1e-6 && std::fabs(dy - insideY) <= dot + 1e-6,
                 qPrintable(QString("%1: %2, %3 inside against %4, %5")
                                .arg(w.text)
                                .arg(dx)
                                .arg(dy)
                                .arg(insideX)
                                .arg(insideY)));
        ++checked;
    }
    QCOMPARE(checked, std::min(25, sheet.columns * sheet.rows));
}
