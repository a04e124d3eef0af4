// Postal bar codes: the encoder against the published examples, the routing data found in
// addresses, the Intelligent Mail fields, the symbols on the recording printer and read back
// from real PDF output, a long US address file, the command line and the Postal Bar Code
// dialog.
#include "support/dialog_fixture.h"

#include "platform/commdlg_print.h"
#include "platform/globalmem.h"
#include "platform/print.h"
#include "platform/recorddc.h"
#include "prefs/barcodedlg.h"
#include "print/postal.h"
#include "print/printer.h"
#include "print/printjob.h"
#include "support/barreader.h"
#include "support/runmardex.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <map>

using namespace dlgtest;

namespace {

void fill(int k, std::vector<std::string> lines) {
    LabelCell& c = cellTable[k];
    for (size_t j = 0; j < lines.size(); ++j)
        QVERIFY(setCellLine(c, static_cast<int>(j), lines[j].c_str()));
    c.lineCount = static_cast<int16_t>(lines.size());
}

BarCodeSettings imb(const char* mailer = "123456", const char* serial = "") {
    BarCodeSettings s;
    s.kind = BARCODE_KIND_IMB;
    s.barcodeId = "00";
    s.serviceType = "040";
    s.mailerId = mailer;
    s.serial = serial;
    return s;
}

// The bars the encoder gives for a label of these settings, serial number and routing code.
std::string expectedImb(const BarCodeSettings& s, long long serial, const std::string& routing) {
    return barCodeBars(BARCODE_KIND_IMB, imbTrackingCode(s, serial) + "-" + routing);
}

// The bars of one recorded symbol: rectangles of the page grouped left to right, each read by
// its top and bottom against the tallest bars', as a reader of the printed page does.
struct RecordedSymbol {
    std::string bars;
    std::vector<RecordedRect> rects;
};

std::vector<RecordedSymbol> symbolsOf(const RecordedDoc& d, int page, int barCount) {
    std::vector<RecordedRect> rects;
    for (const RecordedRect& r : d.rects)
        if (r.page == page) rects.push_back(r);
    std::vector<RecordedSymbol> out;
    for (size_t k = 0; k + barCount <= rects.size(); k += barCount) {
        RecordedSymbol s;
        s.rects.assign(rects.begin() + k, rects.begin() + k + barCount);
        int top = s.rects[0].top, bottom = s.rects[0].bottom;
        for (const RecordedRect& r : s.rects) {
            top = std::min(top, r.top);
            bottom = std::max(bottom, r.bottom);
        }
        for (const RecordedRect& r : s.rects) {
            bool up = r.top == top, down = r.bottom == bottom;
            s.bars += up && down ? 'F' : up ? 'A' : down ? 'D' : 'T';
        }
        out.push_back(s);
    }
    return out;
}

// The Intelligent Mail figures of a symbol, in inches, against the USPS ranges.
void checkImbFigures(double pitch, double width, double full, double tracker, const char* where) {
    QVERIFY2(pitch >= 1.0 / 24 && pitch <= 1.0 / 20,
             qPrintable(QString("%1: pitch %2 in").arg(where).arg(pitch)));
    QVERIFY2(width >= 0.015 && width <= 0.025,
             qPrintable(QString("%1: bar width %2 in").arg(where).arg(width)));
    QVERIFY2(full >= 0.125 && full <= 0.165,
             qPrintable(QString("%1: full bar %2 in").arg(where).arg(full)));
    QVERIFY2(tracker >= 0.039 && tracker <= 0.057,
             qPrintable(QString("%1: tracker %2 in").arg(where).arg(tracker)));
}

} // namespace

class TestBarCode : public QObject {
    Q_OBJECT
    Profile p;

    // The 2 x 5 sheet of 4 x 1 inch labels on the recording printer (or the PDF printer into
    // pdf at dpi), serial numbers from 1000, the bar code settings given.
    void prepare(const BarCodeSettings& s, int dpi = 300, const QString& pdf = QString()) {
        p.prepare(QByteArray(), pdf.isEmpty() ? kRecordingPrinter : kPdfPrinter);
        barCodeSettings = s;
        multiLabelMode = 1;
        intelligentFonting = 1;
        serialNumbering = 1;
        serialNext = 1000;
        saveSerial = 0;
        RecordReset();
        RecordConfig cfg;
        cfg.dpiX = cfg.dpiY = dpi;
        RecordConfigure(cfg);
        if (!pdf.isEmpty()) {
            PrintSetDefaultOutput(pdf.toUtf8().constData());
            printerSetup.hDevMode = GlobalAlloc(GHND, sizeof(DEVMODE));
            auto* dm = static_cast<DEVMODE*>(GlobalLock(printerSetup.hDevMode));
            *dm = DEVMODE{};
            dm->dmSize = sizeof(DEVMODE);
            dm->dmPrintQuality = static_cast<int16_t>(dpi);
            GlobalUnlock(printerSetup.hDevMode);
        }
    }
    const RecordedDoc& lastDoc() {
        static RecordedDoc none;
        return RecordedDocs().empty() ? none : RecordedDocs().back();
    }

  private slots:
    void cleanup() {
        SeamReset();
        barCodeSettings = BarCodeSettings();
        if (printerSetup.hDevMode) GlobalFree(printerSetup.hDevMode);
        printerSetup.hDevMode = nullptr;
    }

    // USPS-B-3200's own examples: tracking code 01 234 567094 987654321 with no routing code,
    // a ZIP, a ZIP+4 and a ZIP+4 with the delivery point.
    void uspsPublishedExamples_data() {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("bars");
        QTest::newRow("no routing code")
            << "01234567094987654321"
            << "ATTFATTDTTADTAATTDTDTATTDAFDDFADFDFTFFFFFTATFAAAATDFFTDAADFTFDTDT";
        QTest::newRow("ZIP 01234")
            << "01234567094987654321-01234"
            << "DTTAFADDTTFTDTFTFDTDDADADAFADFATDDFTAAAFDTTADFAAATDFDTDFADDDTDFFT";
        QTest::newRow("ZIP+4 012345678")
            << "01234567094987654321-012345678"
            << "ADFTTAFDTTTTFATTADTAAATFTFTATDAAAFDDADATATDTDTTDFDTDATADADTDFFTFA";
        QTest::newRow("ZIP+4 and delivery point 01234567891")
            << "01234567094987654321-01234567891"
            << "AADTFFDFTDADTAADAATFDTDDAAADDTDTTDAFADADDDTFFFDDTTTADFAAADFTDAADA";
    }
    void uspsPublishedExamples() {
        QFETCH(QString, data);
        QFETCH(QString, bars);
        QCOMPARE(QString::fromStdString(barCodeBars(BARCODE_KIND_IMB, data.toStdString())), bars);
    }

    // The other codes by their structure (no published bar strings are used here): RM4SCC
    // starts with an ascender and stops with a full bar around four bars per character and a
    // check character; KIX is four bars per character with neither; every character of both
    // has two bars reaching up and two reaching down. Japan Post is always 67 bars.
    void otherCodesStructure_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("data");
        QTest::addColumn<int>("bars");
        QTest::newRow("RM4SCC SW1A1AA")
            << int(BARCODE_KIND_RM4SCC) << "SW1A1AA" << 1 + 7 * 4 + 4 + 1;
        QTest::newRow("RM4SCC W1J0TR") << int(BARCODE_KIND_RM4SCC) << "W1J0TR" << 1 + 6 * 4 + 4 + 1;
        QTest::newRow("KIX 2500GG30250") << int(BARCODE_KIND_KIX) << "2500GG30250" << 11 * 4;
        QTest::newRow("KIX 1231FZ13XHS") << int(BARCODE_KIND_KIX) << "1231FZ13XHS" << 11 * 4;
        QTest::newRow("Japan 15400233-16-4-205")
            << int(BARCODE_KIND_JAPANPOST) << "15400233-16-4-205" << 67;
        QTest::newRow("Japan 1070131") << int(BARCODE_KIND_JAPANPOST) << "1070131" << 67;
    }
    void otherCodesStructure() {
        QFETCH(int, kind);
        QFETCH(QString, data);
        QFETCH(int, bars);
        std::string b = barCodeBars(kind, data.toStdString());
        QCOMPARE(static_cast<int>(b.size()), bars);
        QVERIFY(b.find_first_not_of("FADT") == std::string::npos);
        if (kind == BARCODE_KIND_JAPANPOST) return;
        size_t first = 0, count = b.size();
        if (kind == BARCODE_KIND_RM4SCC) {
            QCOMPARE(b.front(), 'A');
            QCOMPARE(b.back(), 'F');
            first = 1;
            count = b.size() - 2;
        }
        for (size_t k = first; k < first + count; k += 4) {
            std::string c = b.substr(k, 4);
            int up = 0, down = 0;
            for (char x : c) {
                up += x == 'F' || x == 'A';
                down += x == 'F' || x == 'D';
            }
            QVERIFY2(up == 2 && down == 2, c.c_str());
        }
    }

    // Where each code finds its data in an address; a blank result means no bar code.
    void routingData_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("data");
        const int I = BARCODE_KIND_IMB, R = BARCODE_KIND_RM4SCC, K = BARCODE_KIND_KIX,
                  J = BARCODE_KIND_JAPANPOST;
        QTest::newRow("ZIP") << I << QStringList{"Ann", "1 Main St", "Springfield, IL 62701"}
                             << "62701";
        QTest::newRow("ZIP+4") << I << QStringList{"Ann", "Boston MA 02110-1301"} << "021101301";
        QTest::newRow("ZIP+4+DP") << I << QStringList{"Ann", "Boston MA 02110-1301-25"}
                                  << "02110130125";
        QTest::newRow("9 digits unbroken")
            << I << QStringList{"Ann", "Boston MA 021101301"} << "021101301";
        QTest::newRow("11 digits unbroken")
            << I << QStringList{"Ann", "Boston MA 02110130125"} << "02110130125";
        QTest::newRow("country line after the city")
            << I << QStringList{"Ann", "Boston, MA 02110", "USA"} << "02110";
        QTest::newRow("trailing blanks") << I << QStringList{"Ann", "Boston MA 02110  "} << "02110";
        QTest::newRow("no state before the ZIP") << I << QStringList{"Ann", "02110"} << "";
        QTest::newRow("street number is no ZIP") << I << QStringList{"Ann", "12345 Main St"} << "";
        QTest::newRow("six digits") << I << QStringList{"Ann", "Boston MA 021101"} << "";
        QTest::newRow("ten digits") << I << QStringList{"Ann", "Boston MA 0211013012"} << "";
        QTest::newRow("ZIP+4 short") << I << QStringList{"Ann", "Boston MA 02110-13"} << "";
        QTest::newRow("no ZIP at all") << I << QStringList{"Ann", "Nowhere"} << "";
        QTest::newRow("UK postcode") << R << QStringList{"Ann", "London", "SW1A 1AA"} << "SW1A1AA";
        QTest::newRow("UK postcode after the town")
            << R << QStringList{"Ann", "London w1j 0tr"} << "W1J0TR";
        QTest::newRow("UK no postcode") << R << QStringList{"Ann", "London"} << "";
        QTest::newRow("Dutch") << K << QStringList{"Jan", "Hoofdstraat 12", "2500 GG  Den Haag"}
                               << "2500GG12";
        QTest::newRow("Dutch addition")
            << K << QStringList{"Jan", "Kerkweg 130 b", "1231FZ Loosdrecht"} << "1231FZ130XB";
        QTest::newRow("Dutch no house number")
            << K << QStringList{"Jan", "Kerkweg", "1231FZ Loosdrecht"} << "";
        QTest::newRow("Japan") << J
                               << QStringList{"〒154-0023", "東京都世田谷区若林3-16-4-205",
                                              "山田様"}
                               << "15400233-16-4-205";
        QTest::newRow("Japan full-width digits")
            << J << QStringList{"１０７－０１３１", "港区１丁目２番３号"} << "10701311-2-3";
        QTest::newRow("Japan no postcode") << J << QStringList{"東京都"} << "";
    }
    void routingData() {
        QFETCH(int, kind);
        QFETCH(QStringList, lines);
        QFETCH(QString, data);
        std::vector<QByteArray> bytes;
        std::vector<const char*> ptrs;
        for (const QString& l : lines)
            bytes.push_back(l.toUtf8());
        for (const QByteArray& b : bytes)
            ptrs.push_back(b.constData());
        std::string got;
        bool found = findRoutingData(kind, ptrs.data(), static_cast<int>(ptrs.size()), got);
        QCOMPARE(found, !data.isEmpty());
        if (found) QCOMPARE(QString::fromStdString(got), data);
    }

    // The Intelligent Mail fields: what is refused, with which field's message.
    void imbFields_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<int>("field"); // -1 sound
        QTest::newRow("6-digit mailer") << "123456,040,00" << -1;
        QTest::newRow("9-digit mailer") << "912345678,040,00,123456" << -1;
        QTest::newRow("fixed serial") << "123456,040,00,987654321" << -1;
        QTest::newRow("7-digit mailer") << "1234567,040,00" << 2;
        QTest::newRow("9-digit mailer not from 9") << "812345678,040,00" << 2;
        QTest::newRow("letters in mailer") << "12a456,040,00" << 2;
        QTest::newRow("service of 2 digits") << "123456,40,00" << 1;
        QTest::newRow("service letters") << "123456,04x,00" << 1;
        QTest::newRow("barcode id second digit 5") << "123456,040,05" << 0;
        QTest::newRow("barcode id of one digit") << "123456,040,0" << 0;
        QTest::newRow("serial too long for 9-digit mailer") << "912345678,040,00,1234567" << 3;
        QTest::newRow("serial letters") << "123456,040,00,12b" << 3;
    }
    void imbFields() {
        QFETCH(QString, option);
        QFETCH(int, field);
        BarCodeSettings s = imb();
        const char* message = parseImbOption(option.toUtf8().constData(), s);
        QCOMPARE(message == nullptr, field < 0);
        if (field < 0) return;
        BarCodeSettings c = imb();
        QStringList parts = option.split(',');
        c.mailerId = parts[0].toStdString();
        c.serviceType = parts[1].toStdString();
        c.barcodeId = parts[2].toStdString();
        c.serial = parts.size() > 3 ? parts[3].toStdString() : "";
        int which = -1;
        QCOMPARE(QString(checkImbFields(c, &which)), QString(message));
        QCOMPARE(which, field);
    }

    // On the recording printer at several resolutions: one rectangle per bar, the bars as the
    // encoder gives them, the figures within the USPS ranges, the symbol inside its label
    // with its quiet zones and below the lines; the serial number is the label's own.
    void recordedSymbols_data() {
        QTest::addColumn<int>("dpi");
        QTest::newRow("300") << 300;
        QTest::newRow("600") << 600;
        QTest::newRow("1200") << 1200;
    }
    void recordedSymbols() {
        QFETCH(int, dpi);
        BarCodeSettings s = imb();
        prepare(s, dpi);
        fill(0, {"Ann Smith", "1 Main St", "Springfield, IL 62701-1234-01"});
        fill(3, {"Bob Jones", "2 Oak Ave", "Boston MA 02110"});
        QCOMPARE(static_cast<int>(runPrintJob(nullptr, 1)), 1);
        const RecordedDoc& d = lastDoc();
        std::vector<RecordedSymbol> got = symbolsOf(d, 1, 65);
        QCOMPARE(static_cast<int>(d.rects.size()), 130);
        QCOMPARE(QString::fromStdString(got[0].bars),
                 QString::fromStdString(expectedImb(s, 1000, "62701123401")));
        QCOMPARE(QString::fromStdString(got[1].bars),
                 QString::fromStdString(expectedImb(s, 1001, "02110")));
        for (int k = 0; k < 2; ++k) {
            const auto& r = got[k].rects;
            double pitch = double(r.back().left - r.front().left) / 64 / dpi;
            int top = r[0].top, bottom = r[0].bottom, tracker = 0;
            for (size_t i = 0; i < r.size(); ++i) {
                top = std::min(top, r[i].top);
                bottom = std::max(bottom, r[i].bottom);
                if (got[k].bars[i] == 'T') tracker = r[i].bottom - r[i].top;
            }
            checkImbFigures(pitch, double(r[0].right - r[0].left) / dpi, double(bottom - top) / dpi,
                            double(tracker) / dpi, "recorded");
            // Cell 0 at (.15, .5) in, cell 3 at row 1, column 1: (.15 + 4.19, 1.5) in.
            double cellX = k == 0 ? .15 : 4.34, cellY = k == 0 ? .5 : 1.5;
            double left = double(r.front().left) / dpi - cellX;
            double right = cellX + 4 - double(r.back().right) / dpi;
            double under = cellY + 1 - double(bottom) / dpi;
            QVERIFY2(left >= 0.125 - 1.0 / dpi && right >= 0.125,
                     qPrintable(QString::number(left)));
            QVERIFY2(under >= 0.028 - 1.0 / dpi, qPrintable(QString::number(under)));
            // Below the last address line.
            int lastLineBottom = 0;
            for (const RecordedText& t : d.texts)
                if (t.text.rfind("Springfield", 0) == 0 || t.text.rfind("Boston", 0) == 0)
                    if (t.x / double(dpi) > cellX && t.x / double(dpi) < cellX + 4)
                        lastLineBottom = t.y + t.cellHeight;
            QVERIFY2(top >= lastLineBottom,
                     qPrintable(QString("%1 %2").arg(top).arg(lastLineBottom)));
        }
    }

    // Above: the symbol under the serial number line and the address lines after it; copies
    // carry the bars too.
    void aboveTheLinesAndCopies() {
        BarCodeSettings s = imb();
        s.above = true;
        prepare(s, 300);
        fill(0, {"Ann Smith", "Springfield, IL 62701"});
        QCOMPARE(static_cast<int>(runPrintJob(nullptr, 2, true)), 1);
        const RecordedDoc& d = lastDoc();
        QCOMPARE(d.pagesStarted, 2);
        auto one = symbolsOf(d, 1, 65), two = symbolsOf(d, 2, 65);
        QCOMPARE(one.size(), size_t(1));
        QCOMPARE(two.size(), size_t(1));
        QCOMPARE(two[0].bars, one[0].bars);
        int bottom = 0;
        for (const RecordedRect& r : one[0].rects)
            bottom = std::max(bottom, r.bottom);
        int serialBottom = 0, firstLineTop = 0;
        for (const RecordedText& t : d.texts) {
            if (t.page != 1) continue;
            if (t.text.find("1000") != std::string::npos) serialBottom = t.y + t.cellHeight;
            if (t.text == "Ann Smith") firstLineTop = t.y;
        }
        QVERIFY(one[0].rects[0].top >= serialBottom);
        QVERIFY2(firstLineTop >= bottom,
                 qPrintable(QString("%1 %2").arg(firstLineTop).arg(bottom)));
    }

    // Labels without a ZIP get no bar code and are counted once; a label too small for the
    // symbol is refused before anything is printed; label serial numbers need numbering on.
    void missingDataAndRefusals() {
        prepare(imb(), 300);
        fill(0, {"Ann", "Springfield, IL 62701"});
        fill(1, {"Bob", "Nowhere"});
        fill(2, {"Cy", "Somewhere else"});
        QCOMPARE(static_cast<int>(runPrintJob(nullptr, 1)), 1);
        QCOMPARE(symbolsOf(lastDoc(), 1, 65).size(), size_t(1));
        QCOMPARE(messageBoxes(),
                 std::vector<std::string>{
                     "Postal Bar Code: 2 labels had no ZIP code: no bar code printed"});

        prepare(imb(), 300);
        currentLayout.width = "2.625";
        fill(0, {"Ann", "Springfield, IL 62701"});
        QCOMPARE(static_cast<int>(runPrintJob(nullptr, 1)), 0);
        QVERIFY(RecordedDocs().empty() || !lastDoc().started);
        QCOMPARE(messageBoxes(),
                 std::vector<std::string>{
                     "ERROR: The labels (2.625 x 1 in) are too small for the bar code: it "
                     "needs 3.25 x 0.20 in with its quiet zones. Nothing was printed."});
        QVERIFY(cellTable[0].lineCount > 0); // nothing lost

        prepare(imb(), 300);
        serialNumbering = 0;
        fill(0, {"Ann", "Springfield, IL 62701"});
        QCOMPARE(static_cast<int>(runPrintJob(nullptr, 1)), 0);
        QCOMPARE(messageBoxes().size(), size_t(1));
        QVERIFY(messageBoxes()[0].find("serial numbers are off") != std::string::npos);

        prepare(imb("912345678"), 300);
        serialNext = 999999;
        fill(0, {"Ann", "Springfield, IL 62701"});
        fill(1, {"Bob", "Springfield, IL 62701"});
        QCOMPARE(static_cast<int>(runPrintJob(nullptr, 1)), 0);
        QVERIFY(messageBoxes()[0].find("999999 to 1000000") != std::string::npos);

        // Counting down below zero.
        prepare(imb(), 300);
        serialNext = 0;
        serialIncrement = -1;
        fill(0, {"Ann", "Springfield, IL 62701"});
        fill(1, {"Bob", "Springfield, IL 62701"});
        QCOMPARE(static_cast<int>(runPrintJob(nullptr, 1)), 0);
        QVERIFY(messageBoxes()[0].find("0 to -1") != std::string::npos);
        serialIncrement = 0;
    }

    // None, the default, prints exactly what was printed before: no rectangle at all and the
    // same texts.
    void noneChangesNothing() {
        prepare(BarCodeSettings(), 300);
        QCOMPARE(barCodeSettings.kind, int(BARCODE_KIND_NONE));
        fill(0, {"Ann", "Springfield, IL 62701"});
        QCOMPARE(static_cast<int>(runPrintJob(nullptr, 1)), 1);
        QVERIFY(lastDoc().rects.empty());
        QVERIFY(messageBoxes().empty());
    }

    // The bars read back from the PDF printer's file, rendered at 600 dpi: each label's
    // symbol classified from the picture is the encoder's, and pitch, width and heights are
    // within the USPS ranges, whether the PDF printer works at 300 or at 1200 dpi; the other
    // codes read back as encoded too.
    void pdfReadBack_data() {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("kind");
        QTest::newRow("IMb 300") << 300 << int(BARCODE_KIND_IMB);
        QTest::newRow("IMb 1200") << 1200 << int(BARCODE_KIND_IMB);
        QTest::newRow("RM4SCC 300") << 300 << int(BARCODE_KIND_RM4SCC);
        QTest::newRow("KIX 300") << 300 << int(BARCODE_KIND_KIX);
        QTest::newRow("Japan Post 1200") << 1200 << int(BARCODE_KIND_JAPANPOST);
    }
    void pdfReadBack() {
        QFETCH(int, dpi);
        QFETCH(int, kind);
        QTemporaryDir out;
        QString pdf = out.filePath("bars.pdf");
        BarCodeSettings s = imb();
        s.kind = kind;
        prepare(s, dpi, pdf);
        std::vector<std::string> want;
        switch (kind) {
        case BARCODE_KIND_IMB:
            fill(0, {"Ann Smith", "1 Main St", "Springfield, IL 62701-1234-01"});
            fill(3, {"Bob Jones", "Boston MA 02110"});
            want = {expectedImb(s, 1000, "62701123401"), expectedImb(s, 1001, "02110")};
            break;
        case BARCODE_KIND_RM4SCC:
            fill(0, {"Ann Smith", "London", "SW1A 1AA"});
            fill(3, {"Bob Jones", "Leeds LS1 4AP"});
            want = {barCodeBars(kind, "SW1A1AA"), barCodeBars(kind, "LS14AP")};
            break;
        case BARCODE_KIND_KIX:
            fill(0, {"Jan", "Hoofdstraat 12", "2500 GG Den Haag"});
            fill(3, {"Piet", "Kerkweg 130 b", "1231FZ Loosdrecht"});
            want = {barCodeBars(kind, "2500GG12"), barCodeBars(kind, "1231FZ130XB")};
            break;
        default:
            fill(0, {"154-0023", "Wakabayashi 3-16-4-205"});
            fill(3, {"107-0131", "Minato 1-2-3"});
            want = {barCodeBars(kind, "15400233-16-4-205"), barCodeBars(kind, "10701311-2-3")};
        }
        QCOMPARE(static_cast<int>(runPrintJob(nullptr, 1)), 1);
        QVERIFY2(QFile::exists(pdf), qPrintable(pdf));
        QImage page = renderPdfPage(pdf, 1, 600, 0, 0, 8.5, 3);
        QVERIFY(!page.isNull());
        std::vector<ReadSymbol> read = readBarCodes(page, 600, static_cast<int>(want[0].size()));
        if (want[1].size() != want[0].size()) {
            auto more = readBarCodes(page, 600, static_cast<int>(want[1].size()));
            read.insert(read.end(), more.begin(), more.end());
        }
        QCOMPARE(read.size(), size_t(2));
        for (int k = 0; k < 2; ++k) {
            QCOMPARE(QString::fromStdString(read[k].bars), QString::fromStdString(want[k]));
            if (kind == BARCODE_KIND_IMB) {
                checkImbFigures(read[k].pitch, read[k].barWidth, read[k].fullHeight,
                                read[k].trackerHeight, "PDF");
            } else {
                // Royal Mail, PostNL and Japan Post: 1.2 mm pitch (1.15 to 1.36), full bars
                // 5.1 mm (4.22 to 5.84) or, Japan Post, 3.6 mm (3.4 to 3.6, read within a
                // pixel).
                double mm = 25.4;
                QVERIFY2(read[k].pitch * mm > 1.1 && read[k].pitch * mm < 1.36,
                         qPrintable(QString::number(read[k].pitch * mm)));
                double full = read[k].fullHeight * mm;
                bool ok = kind == BARCODE_KIND_JAPANPOST ? full > 3.35 && full < 3.65
                                                         : full > 4.22 && full < 5.84;
                QVERIFY2(ok, qPrintable(QString::number(full)));
            }
        }
    }

    // A US address file of 1,000 entries printed from the command line with the Intelligent
    // Mail barcode and the labels' serial numbers: every label's symbol read back (150 dpi)
    // carries its own serial number and ZIP, a sample of 20 read again at 600 dpi within the
    // USPS ranges; the entries without a ZIP are counted.
    void thousandUsAddresses() {
        p.prepare("SerialNumberStart=5000\nSaveSerialNumberValue=0\nBarCodePosition=below\n");
        QString file = p.path("us1000.lbl"), pdf = p.path("us1000.pdf");
        QByteArray text;
        std::vector<std::string> routing;
        int withoutZip = 0;
        for (int i = 1; i <= 1000; ++i) {
            char zip5[8], plus4[8], dp[4];
            std::snprintf(zip5, sizeof zip5, "%05d", (i * 7919) % 100000);
            std::snprintf(plus4, sizeof plus4, "%04d", (i * 31) % 10000);
            std::snprintf(dp, sizeof dp, "%02d", i % 100);
            std::string city;
            std::string r;
            switch (i % 4) {
            case 0:
                city = std::string("Springfield, IL ") + zip5;
                r = zip5;
                break;
            case 1:
                city = std::string("Boston MA ") + zip5 + "-" + plus4;
                r = std::string(zip5) + plus4;
                break;
            case 2:
                city = std::string("Austin, TX ") + zip5 + "-" + plus4 + "-" + dp;
                r = std::string(zip5) + plus4 + dp;
                break;
            default:
                city = std::string("Reno NV ") + zip5 + plus4 + dp;
                r = std::string(zip5) + plus4 + dp;
            }
            if (i % 40 == 0) {
                city = "Springfield";
                r.clear();
                ++withoutZip;
            }
            routing.push_back(r);
            char name[32];
            std::snprintf(name, sizeof name, "Resident %04d", i);
            text += QByteArray(name) + "\n" + QByteArray::number(i) + " Main St\n" +
                    QByteArray(city.c_str()) + "\n\n";
        }
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        MardexRun run =
            runMardex(p.files.dir(), {"--print", file, "--output", pdf, "--imb", "123456,040,00"});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QVERIFY2(run.err.contains(
                     QString("%1 labels had no ZIP code: no bar code printed").arg(withoutZip)),
                 qPrintable(run.err));
        BarCodeSettings s = imb();
        // The default sheet: 2 x 5 labels of 4 x 2 in, top margin .5, left .16, gap .19.
        int checked = 0, sampled = 0;
        for (int page = 1; page <= 100; ++page) {
            QImage img = renderPdfPage(pdf, page, 150);
            QVERIFY(!img.isNull());
            std::vector<ReadSymbol> read = readBarCodes(img, 150, 65);
            std::map<int, std::string> byCell;
            for (const ReadSymbol& r : read) {
                int col = r.left > 4.2 ? 1 : 0, row = static_cast<int>((r.top - .5) / 2);
                byCell[row * 2 + col] = r.bars;
            }
            for (int cell = 0; cell < 10; ++cell) {
                int k = (page - 1) * 10 + cell;
                if (routing[k].empty()) {
                    QVERIFY2(!byCell.count(cell), qPrintable(QString::number(k)));
                    continue;
                }
                QVERIFY2(byCell.count(cell), qPrintable(QString("label %1").arg(k)));
                QCOMPARE(QString::fromStdString(byCell[cell]),
                         QString::fromStdString(expectedImb(s, 5000 + k, routing[k])));
                ++checked;
                // Every 50th label, read again closely.
                if (k % 50 == 7) {
                    double x = .16 + (cell % 2) * 4.19, y = .5 + (cell / 2) * 2;
                    QImage label = renderPdfPage(pdf, page, 600, x, y, 4, 2);
                    auto close = readBarCodes(label, 600, 65);
                    QCOMPARE(close.size(), size_t(1));
                    QCOMPARE(close[0].bars, byCell[cell]);
                    checkImbFigures(close[0].pitch, close[0].barWidth, close[0].fullHeight,
                                    close[0].trackerHeight, "sample");
                    ++sampled;
                }
            }
        }
        QCOMPARE(checked, 1000 - withoutZip);
        QCOMPARE(sampled, 20);
    }

    // The command line: --barcode and --imb for one run, the field's message and status 2 for
    // a wrong field, --show-settings showing the choice; nothing is stored.
    void commandLine() {
        p.prepare();
        MardexRun r = runMardex(p.files.dir(), {"--show-settings", "--imb", "912345678,040,00,42"});
        QCOMPARE(r.status, 0);
        for (const char* line :
             {"barCode: imb", "barCode.mailerId: 912345678", "barCode.serviceType: 040",
              "barCode.barcodeId: 00", "barCode.serial: 42", "barCode.position: below"})
            QVERIFY2(r.out.contains(line), line);
        r = runMardex(p.files.dir(), {"--show-settings"});
        QVERIFY(r.out.contains("barCode: none"));
        struct Bad {
            QStringList args;
            const char* message;
        } bad[] = {
            {{"--show-settings", "--imb", "1234567,040,00"}, "mailer identifier is 6 digits"},
            {{"--show-settings", "--imb", "123456,40,00"}, "service type is three digits"},
            {{"--show-settings", "--imb", "123456,040"}, "--imb takes"},
            {{"--show-settings", "--barcode", "ean13"}, "--barcode takes none"},
            {{"--show-settings", "--barcode", "imb"}, "give them with --imb"},
            {{"--show-settings", "--barcode", "kix", "--imb", "123456,040,00"}, "--imb goes with"},
            {{"--barcode", "imb"}, "go with --print FILE or --show-settings"},
        };
        for (const Bad& b : bad) {
            r = runMardex(p.files.dir(), b.args);
            QVERIFY2(r.status == 2 && r.err.contains(b.message),
                     qPrintable(b.args.join(' ') + ": " + r.err));
        }
        r = runMardex(p.files.dir(), {"--show-settings", "--barcode", "rm4scc"});
        QVERIFY(r.out.contains("barCode: rm4scc"));
        QVERIFY(!p.files.contents().contains("BarCode"));
    }

    // The dialog from Settings, Bar Code...: None at first, the Intelligent Mail fields only
    // with that code, a wrong field refused with its message and the focus on it, OK storing
    // the keys, Cancel keeping them; F1 on each control finds its topic; a picture of it.
    void dialogFromTheMenu() {
        DialogProfile dp;
        dp.prepare();
        answerDialog([&](HWND dlg) {
            QVERIFY(IsDlgButtonChecked(dlg, IDC_BC_NONE));
            QVERIFY(!IsWindowEnabled(GetDlgItem(dlg, IDC_BC_MAILER)));
            QVERIFY2(textsThatDoNotFit(dlg).isEmpty(),
                     qPrintable(textsThatDoNotFit(dlg).join(", ")));
            clickOn(dlg, IDC_BC_IMB);
            QVERIFY(IsWindowEnabled(GetDlgItem(dlg, IDC_BC_MAILER)));
            QVERIFY(!IsWindowEnabled(GetDlgItem(dlg, IDC_BC_SERIAL))); // each label's own
            typeInto(dlg, IDC_BC_SERVICE, "040");
            typeInto(dlg, IDC_BC_MAILER, "1234567");
            answerMessageBox(IDOK);
            clickOn(dlg, IDOK);
            QCOMPARE(messageBoxes().back(),
                     std::string("Postal Bar Code: The mailer identifier is 6 digits, or 9 "
                                 "digits beginning with 9."));
            QCOMPARE(GetWindowWord(GetFocus(), GWW_ID), WORD(IDC_BC_MAILER));
            typeInto(dlg, IDC_BC_MAILER, "123456");
            clickOn(dlg, IDC_BC_ABOVE);
            saveScreenshot(dlg, "postal_bar_code.png");
            clickOn(dlg, IDOK);
        });
        SendMessage(mainWindow, WM_COMMAND, IDM_BAR_CODE, 0);
        QCOMPARE(dp.key("BarCode"), std::string("imb"));
        QCOMPARE(dp.key("BarCodeMailerId"), std::string("123456"));
        QCOMPARE(dp.key("BarCodeServiceType"), std::string("040"));
        QCOMPARE(dp.key("BarCodeIdentifier"), std::string("00"));
        QCOMPARE(dp.key("BarCodeSerial"), std::string(""));
        QCOMPARE(dp.key("BarCodePosition"), std::string("above"));
        QCOMPARE(barCodeSettings.kind, int(BARCODE_KIND_IMB));

        QByteArray before = dp.file();
        answerDialog([&](HWND dlg) {
            QVERIFY(IsDlgButtonChecked(dlg, IDC_BC_IMB) && IsDlgButtonChecked(dlg, IDC_BC_ABOVE));
            QCOMPARE(textOf(dlg, IDC_BC_MAILER), std::string("123456"));
            clickOn(dlg, IDC_BC_KIX);
            clickOn(dlg, IDCANCEL);
        });
        SendMessage(mainWindow, WM_COMMAND, IDM_BAR_CODE, 0);
        QCOMPARE(dp.file(), before);
        QCOMPARE(barCodeSettings.kind, int(BARCODE_KIND_IMB));
        loadStartupSettings();
        QCOMPARE(barCodeSettings.mailerId, std::string("123456"));
        QVERIFY(barCodeSettings.above);

        // A fixed serial number instead of each label's own.
        answerDialog([&](HWND dlg) {
            clickOn(dlg, IDC_BC_LABEL_SERIAL);
            QVERIFY(IsWindowEnabled(GetDlgItem(dlg, IDC_BC_SERIAL)));
            answerMessageBox(IDOK);
            clickOn(dlg, IDOK); // empty
            QVERIFY(messageBoxes().back().find("Type the serial number") != std::string::npos);
            typeInto(dlg, IDC_BC_SERIAL, "777");
            clickOn(dlg, IDC_BC_NONE);
            clickOn(dlg, IDC_BC_IMB);
            saveScreenshot(dlg, "postal_bar_code_serial.png");
            clickOn(dlg, IDOK);
        });
        SendMessage(mainWindow, WM_COMMAND, IDM_BAR_CODE, 0);
        QCOMPARE(dp.key("BarCodeSerial"), std::string("777"));

        // F1 on every control gives its topic.
        std::vector<DWORD> seen;
        answerDialog([&](HWND dlg) {
            for (int id = IDC_BC_NONE; id <= IDC_BC_ABOVE; ++id) {
                EnableWindow(GetDlgItem(dlg, id), TRUE);
                pressF1(dlg, id);
                runQueuedMessages();
                seen.push_back(HelpLastShown().found ? HelpLastShown().context : 0);
            }
            clickOn(dlg, IDCANCEL);
        });
        SendMessage(mainWindow, WM_COMMAND, IDM_BAR_CODE, 0);
        std::vector<DWORD> want;
        for (int id = IDC_BC_NONE; id <= IDC_BC_ABOVE; ++id)
            want.push_back(static_cast<DWORD>(id));
        QCOMPARE(seen, want);
    }
};

QTEST_MAIN(TestBarCode)
#include "test_barcode.moc"
