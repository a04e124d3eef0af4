// Reads four-state postal bar codes back from a picture of a printed page: the bars found as
// a row of evenly spaced thin dark runs, each classified by its top and bottom as full,
// ascender, descender or tracker, with the figures measured in inches.
#pragma once

#include <QImage>
#include <QString>

#include <string>
#include <vector>

struct ReadSymbol {
    std::string bars;      // F, A, D, T from left to right
    double left = 0;       // the first bar's left edge, inches from the picture's left
    double top = 0;        // the tallest bars' top, inches from the picture's top
    double pitch = 0;      // mean distance from bar to bar
    double barWidth = 0;   // median bar width
    double fullHeight = 0; // the full bars' height
    double trackerHeight = 0;
    double ascenderHeight = 0; // an ascender bar's height (tracker and the part above it)
};

// Every symbol of exactly barCount bars in the picture (dpi dots per inch), top to bottom and
// left to right.
std::vector<ReadSymbol> readBarCodes(const QImage& picture, int dpi, int barCount);

// Page page (from 1) of pdf rendered by pdftoppm in grey at dpi, optionally only the part
// from (x, y) inches of w x h inches; a null picture when it cannot be made.
QImage renderPdfPage(const QString& pdf, int page, int dpi, double x = 0, double y = 0,
                     double w = 0, double h = 0);
