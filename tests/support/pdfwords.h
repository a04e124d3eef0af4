// Reads the words of a PDF back with their boxes (pdftotext -bbox), in points from the top left
// of each page.
#pragma once

#include <QString>
#include <QVector>

struct PdfWord {
    int page = 0; // from 1
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    QString text;
};

struct PdfPage {
    double width = 0, height = 0;
};

// False when pdftotext cannot read the file.
bool readPdfWords(const QString& pdf, QVector<PdfWord>& words, QVector<PdfPage>* pages = nullptr);
// Device units at dpi as PDF points.
inline double devToPoints(int units, int dpi) { return units * 72.0 / dpi; }
