// Writes the program's own icon, MARDEX, as PNG files for the hicolor icon theme:
// OUT/hicolor/NxN/apps/mardex.png for each size. Whole multiples of the 32-pixel icon keep its
// pixels sharp; other sizes are scaled smoothly.
// Usage: mardex_make_icons OUT
#include "platform/window_qt.h"
#include "resources/resources.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: mardex_make_icons OUT\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    installResources();
    QImage icon = resourceIconImage("MARDEX");
    if (icon.isNull()) {
        std::fprintf(stderr, "mardex_make_icons: the icon MARDEX is not in the resources\n");
        return 1;
    }
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QString dir =
            QString("%1/hicolor/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(size);
        if (!QDir().mkpath(dir)) return 1;
        Qt::TransformationMode mode =
            size % icon.width() == 0 ? Qt::FastTransformation : Qt::SmoothTransformation;
        QImage out = icon.scaled(size, size, Qt::IgnoreAspectRatio, mode);
        if (!out.save(dir + "/mardex.png")) {
            std::fprintf(stderr, "mardex_make_icons: cannot write %s/mardex.png\n",
                         qPrintable(dir));
            return 1;
        }
    }
    return 0;
}
