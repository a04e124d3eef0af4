// The limit the print job is measured against: a bare program on Qt's PDF writer that reads the
// same address file (records of lines, blank lines between them), sorts the records without
// regard to case, and draws what the job draws for each label: the serial number at the top
// right with its filler (as one text of characters placed one by one) and the lines below it,
// at the places the sheet's figures give, rounded once, in the same font at 300 dpi.
// Usage: bench_limit FILE OUT.pdf [columns rows height width top left columnGap rowGap]
//        (inches; default: 2 x 5 labels of 2 x 4 in, top .5, left .2, gap .15 as bench_print)
#include <QFile>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Sheet {
    int columns = 2, rows = 5;
    double height = 2, width = 4, top = .5, left = .2, columnGap = .15, rowGap = 0;
};

// The records of the file: the lines of each, records split at blank lines.
std::vector<QStringList> readRecords(const char* path) {
    QFile f(QString::fromLocal8Bit(path));
    std::vector<QStringList> records;
    if (!f.open(QIODevice::ReadOnly)) return records;
    QStringList current;
    while (!f.atEnd()) {
        QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.isEmpty()) {
            if (!current.isEmpty()) records.push_back(current);
            current.clear();
        } else {
            current << line;
        }
    }
    if (!current.isEmpty()) records.push_back(current);
    return records;
}

int device(double inches, int dpi) { return static_cast<int>(std::lround(inches * dpi)); }

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_limit FILE OUT.pdf [columns rows height width top left "
                             "columnGap rowGap]\n");
        return 2;
    }
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    Sheet sheet;
    if (argc >= 11) {
        sheet = {std::atoi(argv[3]), std::atoi(argv[4]), std::atof(argv[5]), std::atof(argv[6]),
                 std::atof(argv[7]), std::atof(argv[8]), std::atof(argv[9]), std::atof(argv[10])};
    }
    std::vector<QStringList> records = readRecords(argv[1]);
    std::vector<QString> keys;
    keys.reserve(records.size());
    for (const QStringList& r : records)
        keys.push_back(r.join(QLatin1Char('\n')).toCaseFolded());
    std::vector<size_t> order(records.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    keys.clear();
    keys.shrink_to_fit();

    const int dpi = 300;
    QPdfWriter writer(QString::fromLocal8Bit(argv[2]));
    writer.setResolution(dpi);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    QFont font("DejaVu Sans");
    font.setPixelSize(dpi / 6); // 12 points
    font.setHintingPreference(QFont::PreferNoHinting);
    painter.setFont(font);
    QFontMetrics fm(font);
    QRawFont raw = QRawFont::fromFont(font);
    const int lineH = fm.height() + fm.leading(), aveW = fm.averageCharWidth();
    const quint32 star = raw.glyphIndexesForString(QStringLiteral("*")).value(0);

    const int perPage = sheet.columns * sheet.rows;
    long serial = 1;
    for (size_t k = 0; k < order.size(); ++k) {
        int cell = static_cast<int>(k % static_cast<size_t>(perPage));
        if (cell == 0 && k > 0) writer.newPage();
        int row = cell / sheet.columns, column = cell % sheet.columns;
        int x = device(sheet.left + column * (sheet.width + sheet.columnGap), dpi);
        int y = device(sheet.top + row * (sheet.height + sheet.rowGap), dpi);
        int right =
            device(sheet.left + column * (sheet.width + sheet.columnGap) + sheet.width, dpi);
        QString number = QStringLiteral("QuillSW") + QString::number(serial++);
        int xs = right - aveW - fm.horizontalAdvance(number);
        painter.drawText(xs, y + fm.ascent(), number);
        QVector<QPointF> at;
        for (int fx = xs - aveW;; fx -= aveW) {
            at.prepend(QPointF(0, 0) + QPointF(fx, 0));
            if (fx <= x + aveW) break;
        }
        QGlyphRun filler;
        filler.setRawFont(raw);
        filler.setGlyphIndexes(QVector<quint32>(at.size(), star));
        QVector<QPointF> positions;
        for (const QPointF& p : at)
            positions << QPointF(p.x() - at.front().x(), 0);
        filler.setPositions(positions);
        painter.drawGlyphRun(QPointF(at.front().x(), y + fm.ascent()), filler);
        const QStringList& lines = records[order[k]];
        for (int j = 0; j < lines.size() && j < 10; ++j)
            painter.drawText(x + aveW, y + (j + 1) * lineH + fm.ascent(), lines[j]);
    }
    painter.end();
    std::printf("limit: %zu labels\n", order.size());
    return 0;
}
