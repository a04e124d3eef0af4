// What the tests of sheets printed from the command line share: a profile folder of the run's
// own, the positions of the words of a PDF, and the checks that every text stands inside its
// true label.
#pragma once

#include "support/pdfwords.h"
#include "support/runmardex.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <map>

// A temporary folder that is both the profile folder and the working folder of the runs, its
// Mardex.ini holding "SerialNumberStart=100" at first.
struct CliFolder {
    QTemporaryDir dir;
    CliFolder();
    // Mardex.ini with exactly these bytes.
    void profile(const QByteArray& text);
    QByteArray contents() const;
    // mardex run with args, the folder its profile, home and working folder.
    MardexRun mardex(const QStringList& args) const;
};

struct At {
    int page = 0;
    double x = 0, y = 0;
    bool operator==(const At&) const = default;
};

// Where each word that starts with prefix stands (its first appearance).
std::map<QString, At> positions(const QString& pdf, const QString& prefix = "Name");
// "Name01" ... "Name25", the names of the address file of 25.
QString name(int n);

// The true label rectangles of a sheet, in points from the paper's corner: columns x rows labels
// of w x h inches, the first at (x0, y0), dx and dy apart.
struct TrueSheet {
    int columns, rows;
    double w, h, x0, y0, dx, dy;
    // The label (from 0) whose rectangle holds the whole box, or -1. A word's box reaches the
    // font's full ascent above its ink: two points of slack (the ink is checked on its own).
    int labelHolding(const PdfWord& word, double slack = 2.0) const;
};

// Every inked pixel of the first page, rendered at 300 pixels per inch, lies inside one of the
// sheet's true labels (a pixel of slack); every word's box stands in one label, and every label
// holds one name, up to the 25 addresses of the file.
void checkEveryTextInsideItsLabel(const QString& pdf, const TrueSheet& sheet);
// The first name of each label starts the same distance inside it on every label of the first
// page: each label's origin within one dot (1/300 in) of the template's x0 + column x dx,
// y0 + row x dy.
void checkOriginsWithinADot(const QString& pdf, const TrueSheet& sheet);
