/*
 * Finds bar codes with bars of differing heights in a page image and measures them in inches.
 * readBarCodes looks in each pixel row for evenly spaced groups of thin dark runs, gathers the
 * rows that belong to one symbol, then follows its bars up and down from a middle row to classify
 * them. renderPdfPage makes such an image from a PDF page with pdftoppm.
 */
#include "support/barreader.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

struct Run {
    int start, end; // end excluded
    double centre() const { return (start + end) / 2.0; }
};

bool dark(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)) < 128; }

std::vector<Run> darkRuns(const QImage& img, int y) {
    std::vector<Run> runs;
    int x = 0, w = img.width();
    const uchar* line = img.constScanLine(y);
    bool grey8 = img.format() == QImage::Format_Grayscale8;
    // Both ways use the same threshold of 128; the row's bytes can be read directly only when a
    // pixel is one grey byte.
    auto isDark = [&](int i) { return grey8 ? line[i] < 128 : dark(img, i, y); };
    while (x < w) {
        while (x < w && !isDark(x))
            ++x;
        int s = x;
        while (x < w && isDark(x))
            ++x;
        if (x > s) runs.push_back({s, x});
    }
    return runs;
}

// Groups of exactly count thin runs on a regular pitch in one row.
std::vector<std::vector<Run>> regularGroups(const std::vector<Run>& runs, int dpi, int count) {
    std::vector<std::vector<Run>> groups;
    // Limits in pixels from inches: at 600 dpi a bar is 4.8 to 24 wide and the pitch 21 to 36.
    const double minW = 0.008 * dpi, maxW = 0.04 * dpi;
    const double minPitch = 0.035 * dpi, maxPitch = 0.06 * dpi;
    std::vector<Run> cur;
    auto flush = [&]() {
        // A longer group is dropped as well as a shorter one: it is not cut down to count bars.
        if (static_cast<int>(cur.size()) == count) groups.push_back(cur);
        cur.clear();
    };
    for (const Run& r : runs) {
        int w = r.end - r.start;
        if (w < minW || w > maxW) {
            flush();
            continue;
        }
        if (!cur.empty()) {
            double p = r.centre() - cur.back().centre();
            // The first two bars set the pitch the rest must keep within a quarter: after a first
            // pitch of 28 pixels, 21 to 35 pass. A run that breaks the pitch starts the next
            // group.
            double first = cur.size() > 1 ? cur[1].centre() - cur[0].centre() : p;
            if (p < minPitch || p > maxPitch || std::abs(p - first) > 0.25 * first) flush();
        }
        cur.push_back(r);
    }
    flush();
    return groups;
}

} // namespace

std::vector<ReadSymbol> readBarCodes(const QImage& source, int dpi, int barCount) {
    QImage img = source.convertToFormat(QImage::Format_Grayscale8);
    // For each symbol (keyed by where its first bar starts), the rows that cross all its bars.
    struct Seen {
        std::vector<int> rows;
        std::vector<Run> bars;
    };
    std::map<std::pair<int, int>, Seen> seen; // (first row, first bar's x) -> rows
    for (int y = 0; y < img.height(); ++y)
        for (const auto& g : regularGroups(darkRuns(img, y), dpi, barCount)) {
            // The left edge in steps of a twentieth of an inch, so small shifts between rows can
            // share a key: at 600 dpi the step is 30 pixels, and starts of 290 and 310 both give
            // 10.
            int key = static_cast<int>(std::lround(g.front().start / (0.05 * dpi)));
            // A new band when this symbol's rows broke off more than a tenth of an inch ago.
            auto it = seen.end();
            for (auto s = seen.begin(); s != seen.end(); ++s)
                if (s->first.second == key && y - s->second.rows.back() < 0.1 * dpi) it = s;
            // A new entry gets its first row at once, so rows.back() above has a row to return.
            if (it == seen.end()) it = seen.insert({{y, key}, Seen{{}, g}}).first;
            it->second.rows.push_back(y);
        }
    std::vector<ReadSymbol> out;
    for (const auto& [key, s] : seen) {
        // Rows were added from top to bottom, so this is a middle one of those crossing all the
        // bars. The bars are measured again there, in place of those from the symbol's first row.
        int mid = s.rows[s.rows.size() / 2];
        std::vector<Run> bars = s.bars;
        for (const auto& g : regularGroups(darkRuns(img, mid), dpi, barCount))
            if (std::abs(g.front().start - s.bars.front().start) < 0.05 * dpi) bars = g;
        std::vector<int> tops, bottoms;
        for (const Run& r : bars) {
            int cx = static_cast<int>(r.centre());
            int t = mid, b = mid;
            // Follows the bar's centre column to the first light pixel, so dark print touching the
            // bar there would add to its height.
            while (t > 0 && dark(img, cx, t - 1))
                --t;
            while (b + 1 < img.height() && dark(img, cx, b + 1))
                ++b;
            tops.push_back(t);
            bottoms.push_back(b + 1);
        }
        int minTop = *std::min_element(tops.begin(), tops.end());
        int maxBottom = *std::max_element(bottoms.begin(), bottoms.end());
        // Anything more than a third of the gap to the tracker's edge from the extreme counts.
        std::vector<int> sortedTops = tops, sortedBottoms = bottoms;
        std::sort(sortedTops.begin(), sortedTops.end());
        std::sort(sortedBottoms.begin(), sortedBottoms.end());
        // The shortest reach marks the tracker: the lowest top and the highest bottom. With tops
        // at 100 and 130 the tolerance is 10, so a top down to 110 counts as ascending. If the
        // bars are all alike, both tolerances are 0 and each reads as F.
        int trackerTop = sortedTops.back(), trackerBottom = sortedBottoms.front();
        double tolTop = (trackerTop - minTop) / 3.0, tolBottom = (maxBottom - trackerBottom) / 3.0;
        ReadSymbol r;
        std::vector<int> widths, trackers, ascenders;
        for (size_t k = 0; k < bars.size(); ++k) {
            bool up = tops[k] - minTop <= tolTop, down = maxBottom - bottoms[k] <= tolBottom;
            r.bars += up && down ? 'F' : up ? 'A' : down ? 'D' : 'T';
            widths.push_back(bars[k].end - bars[k].start);
            if (!up && !down) trackers.push_back(bottoms[k] - tops[k]);
            if (up && !down) ascenders.push_back(bottoms[k] - tops[k]);
        }
        auto median = [](std::vector<int> v) {
            // A symbol without trackers or plain ascenders reports 0 for that height. For an even
            // count the upper of the two middle values is taken.
            if (v.empty()) return 0.0;
            std::sort(v.begin(), v.end());
            return static_cast<double>(v[v.size() / 2]);
        };
        r.left = static_cast<double>(bars.front().start) / dpi;
        r.top = static_cast<double>(minTop) / dpi;
        // The mean over the gaps, not the bars, so barCount must be at least 2: centres 10, 37 and
        // 64 at 600 dpi give 54 / 2 / 600 = 0.045 inch.
        r.pitch = (bars.back().centre() - bars.front().centre()) / (bars.size() - 1) / dpi;
        r.barWidth = median(widths) / dpi;
        r.fullHeight = static_cast<double>(maxBottom - minTop) / dpi;
        r.trackerHeight = median(trackers) / dpi;
        r.ascenderHeight = median(ascenders) / dpi;
        out.push_back(r);
    }
    std::sort(out.begin(), out.end(), [](const ReadSymbol& a, const ReadSymbol& b) {
        if (std::abs(a.top - b.top) > 0.1) return a.top < b.top;
        return a.left < b.left;
    });
    return out;
}

QImage renderPdfPage(const QString& pdf, int page, int dpi, double x, double y, double w,
                     double h) {
    QTemporaryDir dir;
    if (!dir.isValid()) return QImage();
    QStringList args = {"-gray",
                        "-r",
                        QString::number(dpi),
                        "-f",
                        QString::number(page),
                        "-l",
                        QString::number(page),
                        "-singlefile"};
    // The crop is given in inches and passed in pixels; without a positive width and height the
    // whole page is rendered. Positions read from a cropped image count from the crop's corner.
    if (w > 0 && h > 0)
        args << "-x" << QString::number(std::lround(x * dpi)) << "-y"
             << QString::number(std::lround(y * dpi)) << "-W"
             << QString::number(std::lround(w * dpi)) << "-H"
             << QString::number(std::lround(h * dpi));
    args << pdf << dir.filePath("page");
    QProcess p;
    p.start("pdftoppm", args);
    // A failed start, a run over two minutes or a non-zero exit code gives a null image.
    if (!p.waitForFinished(120000) || p.exitCode() != 0) return QImage();
    // The pixels are loaded here, before dir goes out of scope and deletes the file.
    QImage img(dir.filePath("page.pgm"));
    return img;
}
