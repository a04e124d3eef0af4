// Renders the program's scalable icon as PNG files for the hicolor icon theme:
// OUT/hicolor/NxN/apps/mardex.png for each size, every one drawn from the SVG at that size.
// Usage: mardex_make_icons SVG OUT
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: mardex_make_icons SVG OUT\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    if (!svg.isValid()) {
        std::fprintf(stderr, "mardex_make_icons: %s is not an SVG picture\n", argv[1]);
        return 1;
    }
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        QString dir =
            QString("%1/hicolor/%2x%2/apps").arg(QString::fromLocal8Bit(argv[2])).arg(size);
        if (!QDir().mkpath(dir)) return 1;
        QImage out(size, size, QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        QPainter p(&out);
        p.setRenderHint(QPainter::Antialiasing);
        svg.render(&p, QRectF(0, 0, size, size));
        p.end();
        if (!out.save(dir + "/mardex.png")) {
            std::fprintf(stderr, "mardex_make_icons: cannot write %s/mardex.png\n",
                         qPrintable(dir));
            return 1;
        }
    }
    return 0;
}
