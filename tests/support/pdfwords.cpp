/*
 * Runs pdftotext on a PDF and scans its output line by line, so each word gets the number of the
 * last page element seen before it.
 */
#include "support/pdfwords.h"

#include <QProcess>
#include <QRegularExpression>

bool readPdfWords(const QString& pdf, QVector<PdfWord>& words, QVector<PdfPage>* pages) {
    words.clear();
    QProcess p;
    p.start("pdftotext", {"-bbox", pdf, "-"});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return false;
    QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression pageRe(R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re");
    static const QRegularExpression wordRe(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    int page = 0;
    for (const QString& line : html.split('\n')) {
        auto pm = pageRe.match(line);
        if (pm.hasMatch()) {
            ++page;
            // pages is appended to, while words starts empty on each call: a vector used twice
            // holds the pages of both files.
            if (pages) pages->push_back({pm.captured(1).toDouble(), pm.captured(2).toDouble()});
            continue;
        }
        auto wm = wordRe.match(line);
        if (!wm.hasMatch()) continue;
        PdfWord w;
        w.page = page;
        w.xMin = wm.captured(1).toDouble();
        w.yMin = wm.captured(2).toDouble();
        w.xMax = wm.captured(3).toDouble();
        w.yMax = wm.captured(4).toDouble();
        // The ampersand is decoded last. A printed &lt; arrives as &amp;lt; and ends as &lt;
        // again; with the ampersand first it would become a bare <.
        w.text = wm.captured(5)
                     .replace("&lt;", "<")
                     .replace("&gt;", ">")
                     .replace("&quot;", "\"")
                     .replace("&apos;", "'")
                     .replace("&amp;", "&");
        words.push_back(w);
    }
    return true;
}
