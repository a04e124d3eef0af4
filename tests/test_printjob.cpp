// The print job over a cell table filled by the test and a layout applied from a stored
// definition: every text's device position on the recording printer, fitted fonts, the Font and
// Printer Setup choices, modes, failures, Cancel, copies, the saved serial number, and real
// PDF output read back.
#include "labeldefs/labeldefs.h"
#include "platform/commdlg_print.h"
#include "platform/print.h"
#include "platform/recorddc.h"
#include "platform/testseam.h"
#include "platform/window.h"
#include "print/calibration.h"
#include "print/printer.h"
#include "print/jobparts.h"
#include "print/printjob.h"
#include "resources/resources.h"
#include "common/state.h"
#include "shell/session.h"
#include "support/pdfwords.h"
#include "support/seam_windows.h"
#include "support/profile.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <cstring>
#include <functional>
#include <memory>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

// 2 columns x 5 rows of 4 x 1 inch labels, column gap .2, top margin .5, left margin .15.
const char* kDefinition = "LabelDef0=TEST,T10,2,5,1,4,0,.2,.5,.15\n";

void fill(int k, std::vector<std::string> lines) {
    LabelCell& c = cellTable[k];
    for (size_t j = 0; j < lines.size(); ++j)
        QVERIFY(setCellLine(c, static_cast<int>(j), lines[j].c_str()));
    c.lineCount = static_cast<int16_t>(lines.size());
}

struct Text {
    int x, y;
    std::string text;
    bool operator==(const Text& o) const { return x == o.x && y == o.y && text == o.text; }
};

std::vector<Text> textsOf(const RecordedDoc& d, int page = 0) {
    std::vector<Text> out;
    for (const RecordedText& t : d.texts)
        if (page == 0 || t.page == page) out.push_back({t.x, t.y, t.text});
    return out;
}

char* toString(const std::vector<Text>& v) {
    QString s;
    for (const Text& t : v)
        s += QString("(%1,%2 %3) ").arg(t.x).arg(t.y).arg(t.text.c_str());
    return qstrdup(s.toUtf8().constData());
}

std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const SeamShown& s : SeamLog())
        if (s.kind == SeamKind::MessageBox) out.push_back(s.caption + ": " + s.text);
    return out;
}

HFONT fontOfHeight(int h, const char* face = "") {
    LOGFONT lf{};
    lf.lfHeight = h;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face);
    return CreateFontIndirect(&lf);
}

// Message boxes of a real dialog run, caught from the message sink (the offscreen platform
// writes them there instead of showing them).
std::vector<std::string> sunk;
void catchMessage(LPCSTR text, LPCSTR caption, UINT) {
    sunk.push_back(std::string(caption) + ": " + text);
}

// The real Font dialog on screen.
QDialog* fontDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->windowTitle() == "Font")
            return d;
    return nullptr;
}

// Types into a field of the dialog as a user does, over what it held; what the field then shows.
QString typeInto(QLineEdit* field, const QString& keys) {
    field->setFocus();
    field->clear();
    QTest::keyClicks(field, keys);
    return field->text();
}

void clickItem(QListWidget* list, const QString& text) {
    QList<QListWidgetItem*> hits = list->findItems(text, Qt::MatchExactly);
    if (hits.isEmpty()) return;
    list->scrollToItem(hits.front());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(hits.front()).center());
}

void pressOk(QDialog* d) {
    for (QDialogButtonBox* box : d->findChildren<QDialogButtonBox*>())
        if (QPushButton* ok = box->button(QDialogButtonBox::Ok))
            QTest::mouseClick(ok, Qt::LeftButton);
}

// Runs open (chooseFonts unless told) on the real Font dialog: script acts on the dialog once
// it is shown; a dialog still open after five seconds is cancelled, so the test fails instead of
// waiting.
void chooseFontsWith(
    const std::function<void(QDialog*)>& script,
    const std::function<void()>& open = [] { chooseFonts(nullptr); }) {
    MESSAGESINK before = GetMessageSink();
    SetMessageSink(catchMessage);
    sunk.clear();
    QTimer::singleShot(200, [script] {
        if (QDialog* d = fontDialog()) script(d);
    });
    QTimer::singleShot(5000, [] {
        if (QDialog* d = fontDialog()) d->reject();
    });
    SeamEnable(false);
    open();
    SeamEnable(true);
    SetMessageSink(before);
}

} // namespace

class TestPrintJob : public QObject {
    Q_OBJECT
    ProfileFolder profile;

    QByteArray profileValue(const char* key) { return QByteArray::fromStdString(profile.key(key)); }
    // A fresh profile with the test definition applied, the recording printer as default.
    void prepare(const char* device = kRecordingPrinter, bool model = true, int dpi = 300) {
        QVERIFY(profile.startRun(kDefinition, device));
        usePrintTestSettings();
        multiLabelMode = 1;
        RecordReset();
        RecordConfig cfg;
        cfg.dpiX = cfg.dpiY = dpi;
        cfg.modelMetrics = model;
        RecordConfigure(cfg);
        SeamReset();
        SeamEnable(true);
    }
    const RecordedDoc& lastDoc() {
        static RecordedDoc none;
        const auto& docs = RecordedDocs();
        return docs.empty() ? none : docs.back();
    }

  private slots:
    void initTestCase() { installResources(); }
    void cleanup() {
        SeamEnable(false);
        SeamReset();
    }

    void inchesToDeviceTable_data();
    void inchesToDeviceTable();
    void sharedOnlyWhereItPays_data();
    void sharedOnlyWhereItPays();
    void cellOrigins();
    void positionsOfEveryText();
    void exampleLabelOfTheWorkedNumbers();
    void fillerEdgeCases();
    void fittedFonts();
    void fontDialogChoiceReachesPrinter_data();
    void fontDialogChoiceReachesPrinter();
    void cancelledFontDialogChangesNothing();
    void fontKeptFromRunToRun();
    void realFontDialogHalfPoints();
    void realFontDialogTypedSizes_data();
    void realFontDialogTypedSizes();
    void realFontDialogLimitedSizes();
    void fontDialogOpensOnTheFontInUse();
    void spoiledFontKeysAreIgnored_data();
    void spoiledFontKeysAreIgnored();
    void printerSetupChoiceIsUsedNext();
    void singleMultipleAndEmptySheet();
    void noPrinter_data();
    void noPrinter();
    void documentFailuresKeepCells_data();
    void documentFailuresKeepCells();
    void cancelDuringJob();
    void copiesCarryTheSameLabels();
    void serialSavedOnlyWhenAsked();
    void serialStepFromSettings();
    void printDialogCancelAndConfirm();
    void pdfPositionsReadBack();
    void cancelledPdfJobLeavesNoFile();
    void labelTextsStayInsideTheirCells();
    void fontChosenOnOnePrinterKeepsItsSizeOnAnother();
    void serialNumbersPast16Bits();
    void pdfPrinterAsksWhereToSave();
    void printerSetupPaperReachesThePdfPrinter();
    void oneSaveQuestion();
};

void TestPrintJob::inchesToDeviceTable_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("units");
    QTest::newRow("4") << "4" << 300 << 1200;
    QTest::newRow(".5") << ".5" << 300 << 150;
    QTest::newRow("1.25") << "1.25" << 300 << 375;
    // Taken exactly and rounded once: .333 x 300 = 99.9 is 100, .15 x 300 is 45 (a cut of
    // the binary product would give 44).
    QTest::newRow(".333") << ".333" << 300 << 100;
    QTest::newRow("empty") << "" << 300 << 0;
    QTest::newRow(".15 is 45") << ".15" << 300 << 45;
    QTest::newRow(".3") << ".3" << 300 << 90;
    QTest::newRow(".7") << ".7" << 300 << 210;
    QTest::newRow("2.3") << "2.3" << 300 << 690;
    QTest::newRow("half a unit rounds up") << ".0050" << 300 << 2;
    QTest::newRow("seven places") << "1.0000017" << 300 << 300;
    QTest::newRow("an exponent") << "1.5e0" << 300 << 450;
    QTest::newRow("point alone") << "." << 300 << 0;
    QTest::newRow("one digit is an integer") << "5" << 600 << 3000;
    QTest::newRow("16-bit product")
        << "9" << 8000 << static_cast<int>(static_cast<int16_t>(72000 - 65536));
    QTest::newRow("blanks and sign") << " -.5" << 300 << -150;
    QTest::newRow("not a number") << "ab" << 300 << 0;
    QTest::newRow("600 dpi") << ".15" << 600 << 90;
}

void TestPrintJob::inchesToDeviceTable() {
    QFETCH(QString, text);
    QFETCH(int, dpi);
    QFETCH(int, units);
    QCOMPARE(static_cast<int>(inchesToDevice(text.toUtf8().constData(), dpi)), units);
}

void TestPrintJob::cellOrigins() {
    prepare();
    currentLayout.width = "4";
    currentLayout.columnGap = ".2";
    currentLayout.leftMargin = ".5";
    currentLayout.height = "1";
    currentLayout.topMargin = ".5";
    LabelCell c;
    c.row = 2;
    c.column = 1;
    QCOMPARE(static_cast<int>(cellOriginX(c, 300)), 1410);
    QCOMPARE(static_cast<int>(cellOriginY(c, 300)), 750);
}

void TestPrintJob::positionsOfEveryText() {
    prepare();
    fill(0, {"Ann Archer", "1 Oak Lane", "Leeds"});
    fill(3, {"Bob Baker", "2 Elm Road"});
    fill(9, {"Cy Cole"});
    QCOMPARE(static_cast<int>(runPrintJob(nullptr, 1)), 1);
    // Default printer font, 12 points at 300 dpi in the model: character 50, cell 62, width 31.
    // Labels 1200 wide: cell 0 at 45, 150; cell 3 (row 1, column 1) at 1 x (1200 + 60) + 45,
    // 1 x 300 + 150 = 1305, 450; cell 9 at 1305, 1350. Each number ends one width inside the
    // label's right edge (nine characters of 31), the lines start one width inside its left edge,
    // a line (62) apart below the number.
    const RecordedDoc& d = lastDoc();
    std::vector<Text> words;
    std::map<int, std::vector<int>> fillers; // the x of each filler, by the line it stands on
    for (const Text& t : textsOf(d)) {
        if (t.text == "*")
            fillers[t.y].push_back(t.x);
        else
            words.push_back(t);
    }
    QCOMPARE(words, (std::vector<Text>{{935, 150, "QuillSW12"},
                                       {76, 212, "Ann Archer"},
                                       {76, 274, "1 Oak Lane"},
                                       {76, 336, "Leeds"},
                                       {2195, 450, "QuillSW13"},
                                       {1336, 512, "Bob Baker"},
                                       {1336, 574, "2 Elm Road"},
                                       {2195, 1350, "QuillSW14"},
                                       {1336, 1412, "Cy Cole"}}));
    // 28 fillers left of each number, a width apart, down to within a width of the lines' edge:
    // 904 to 67 on the first label, 2164 to 1327 on the others.
    const std::map<int, int> firstFiller{{150, 904}, {450, 2164}, {1350, 2164}};
    QCOMPARE(int(fillers.size()), 3);
    for (const auto& [y, xs] : fillers) {
        QCOMPARE(int(xs.size()), 28);
        for (int k = 0; k < 28; ++k)
            QCOMPARE(xs[k], firstFiller.at(y) - 31 * k);
    }
    QCOMPARE(fillers[150].back(), 67);
    QCOMPARE(fillers[450].back(), 1327);
    QVERIFY(d.started && d.ended && !d.abandoned && d.deleted);
    QCOMPARE(d.docName, std::string("Mardex labels"));
    QCOMPARE(d.pagesStarted, 1);
    QCOMPARE(static_cast<int>(serialNext), 15);
    // The printed cells are empty and hold no texts.
    for (int k = 0; k < currentLayout.cellCount; ++k) {
        QCOMPARE(static_cast<int>(cellTable[k].lineCount), 0);
        for (char* t : cellTable[k].lineText)
            QVERIFY(!t);
    }
    QVERIFY(messages().empty());
}

void TestPrintJob::exampleLabelOfTheWorkedNumbers() {
    // Origin 150, 150; width 1200; aveW 25, lineH 50 (a font of character height 40 in the
    // model); a serial text 250 units wide.
    prepare();
    currentLayout.leftMargin = ".5";
    printerFont = fontOfHeight(-40);
    serialNext = 123; // "QuillSW123": 10 characters of 25
    fill(0, {"one", "two", "three"});
    runPrintJob(nullptr, 1);
    std::vector<Text> got = textsOf(lastDoc());
    QCOMPARE(got[0], (Text{1075, 150, "QuillSW123"}));
    int fillers = 0;
    for (const Text& t : got)
        if (t.text == "*") ++fillers;
    QCOMPARE(fillers, 36);
    QCOMPARE(got[36], (Text{175, 150, "*"}));
    QCOMPARE(got[37], (Text{175, 200, "one"}));
    QCOMPARE(got[39], (Text{175, 300, "three"}));
}

void TestPrintJob::fillerEdgeCases() {
    // No filler character: the number alone. Nearly full label: exactly one filler.
    prepare();
    serialFillChar = "";
    fill(0, {"a"});
    runPrintJob(nullptr, 1);
    QCOMPARE(textsOf(lastDoc()).size(), size_t(2));

    prepare();
    serialFillChar = "#";
    serialPrefix = std::string(36, 'P').c_str(); // 36 + 2 digits = 38 x 31 = 1178 of 1200
    fill(0, {"a"});
    runPrintJob(nullptr, 1);
    std::vector<Text> got = textsOf(lastDoc());
    QCOMPARE(got.size(), size_t(3));
    QCOMPARE(got[1].text, std::string("#"));
    QCOMPARE(got[1].x, 45 + 1200 - 38 * 31 - 31 - 31);

    // A cell whose first line is none gets no number and uses none; its lines still start one
    // line lower.
    prepare();
    fill(0, {"x", "second"});
    std::free(cellTable[0].lineText[0]);
    cellTable[0].lineText[0] = nullptr;
    runPrintJob(nullptr, 1);
    QCOMPARE(textsOf(lastDoc()), (std::vector<Text>{{45 + 31, 150 + 2 * 62, "second"}}));
    QCOMPARE(static_cast<int>(serialNext), 12);
}

void TestPrintJob::fittedFonts() {
    // Too big, in points: the slot is 72 / 7 = 10.29 pt, below the line of 12 pt x 1.25 = 15 pt,
    // so the character height is three fifths of it, 6.1 pt (25.4 units at 300 dpi; the Part's
    // units would give 24, which is 5.76 pt, and another size on another resolution).
    prepare();
    intelligentFonting = 1;
    maxLineCount = 0;
    std::strcpy(chosenFont.lfFaceName, "DejaVu Serif");
    chosenFont.lfItalic = 1;
    fill(0, {"a", "b"});
    runPrintJob(nullptr, 1);
    QCOMPARE(static_cast<int>(maxLineCount), 6);
    QVERIFY(printerFont);
    LOGFONT lf{};
    GetObject(printerFont, sizeof lf, &lf);
    QCOMPARE(lf.lfPointTenths, 61);
    QCOMPARE(lf.lfHeight, -25);
    QCOMPARE(QString(lf.lfFaceName), QString("DejaVu Serif"));
    QVERIFY(lf.lfItalic);
    const RecordedDoc& d = lastDoc();
    for (const RecordedText& t : d.texts)
        QCOMPARE(t.fontTenths, 61);
    // Lines at the fitted font's line pitch (6.1 x 1.25 = 7.625 pt, 31.77 units) and average
    // width (6.1 x .625 = 3.8125 pt, 15.89 units), each place rounded once.
    QCOMPARE(d.texts.back().x, 61);  // 45 + 15.89
    QCOMPARE(d.texts.back().y, 214); // 150 + 2 x 31.77

    // Without serial numbers the divisor is 6: 12 pt < 15 pt, so 7.2 pt, 30 units.
    prepare();
    intelligentFonting = 1;
    serialNumbering = 0;
    fill(0, {"a"});
    runPrintJob(nullptr, 1);
    GetObject(printerFont, sizeof lf, &lf);
    QCOMPARE(lf.lfHeight, -30);
    QCOMPARE(lf.lfPointTenths, 72);

    // A font that fits stays as it is (height 20: line 25 <= 42).
    prepare();
    intelligentFonting = 1;
    HFONT small = fontOfHeight(-20);
    printerFont = small;
    fill(0, {"a"});
    runPrintJob(nullptr, 1);
    QCOMPARE(printerFont, small);
    QCOMPARE(lastDoc().texts.back().fontHeight, -20);
}

void TestPrintJob::fontDialogChoiceReachesPrinter_data() {
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("tenths");
    QTest::addColumn<int>("height");
    QTest::newRow("12 pt at 300") << 300 << 120 << -50;
    QTest::newRow("12 pt at 600") << 600 << 120 << -100;
    // The size is kept in tenths (the font is made at it); the height in units is the nearest.
    QTest::newRow("10.5 pt keeps the half") << 300 << 105 << -44;
    QTest::newRow("7.5 pt") << 300 << 75 << -31;
    QTest::newRow("9 pt at 1200") << 1200 << 90 << -150;
}

void TestPrintJob::fontDialogChoiceReachesPrinter() {
    QFETCH(int, dpi);
    QFETCH(int, tenths);
    QFETCH(int, height);
    prepare(kRecordingPrinter, true, dpi);
    SeamAnswer a;
    a.kind = SeamKind::FontDialog;
    a.result = 1;
    std::strcpy(a.font.lfFaceName, "DejaVu Sans");
    a.font.lfWeight = FW_BOLD;
    a.font.lfUnderline = 1;
    a.pointSize = tenths;
    SeamQueue(a);
    chooseFonts(nullptr);
    QCOMPARE(QString(chosenFont.lfFaceName), QString("DejaVu Sans"));
    QCOMPARE(chosenFont.lfWeight, FW_BOLD);
    // The dialog was opened on the printer.
    QCOMPARE(RecordedDocs().size(), size_t(1));
    QVERIFY(RecordedDocs()[0].deleted);
    fill(0, {"label"});
    runPrintJob(nullptr, 1);
    const RecordedText& t = lastDoc().texts.back();
    QCOMPARE(t.fontHeight, height);
    QCOMPARE(t.fontTenths, tenths);
    QCOMPARE(t.face, std::string("DejaVu Sans"));
    QCOMPARE(t.weight, FW_BOLD);
    QVERIFY(t.underline);
}

void TestPrintJob::cancelledFontDialogChangesNothing() {
    prepare();
    HFONT before = fontOfHeight(-33);
    printerFont = before;
    std::strcpy(chosenFont.lfFaceName, "Kept");
    chosenColor = RGB(1, 2, 3);
    SeamAnswer a;
    a.kind = SeamKind::FontDialog;
    a.result = 0;
    std::strcpy(a.font.lfFaceName, "Other");
    SeamQueue(a);
    chooseFonts(nullptr);
    QCOMPARE(printerFont, before);
    QCOMPARE(QString(chosenFont.lfFaceName), QString("Kept"));
    QCOMPARE(chosenColor, RGB(1, 2, 3));
    // No printer: no dialog at all.
    prepare("Office Laser,LASER,LPT1:");
    chooseFonts(nullptr);
    bool shown = false;
    for (const SeamShown& s : SeamLog())
        shown |= s.kind == SeamKind::FontDialog;
    QVERIFY(!shown);
}

void TestPrintJob::fontKeptFromRunToRun() {
    prepare();
    SeamAnswer a;
    a.kind = SeamKind::FontDialog;
    a.result = 1;
    std::strcpy(a.font.lfFaceName, "DejaVu Serif");
    a.font.lfWeight = FW_BOLD;
    a.font.lfItalic = 1;
    a.pointSize = 105;
    SeamQueue(a);
    chooseFonts(nullptr);
    QCOMPARE(profileValue("FontFace"), QByteArray("DejaVu Serif"));
    QCOMPARE(profileValue("FontSize"), QByteArray("10.5"));
    QCOMPARE(profileValue("FontWeight"), QByteArray("700"));
    QCOMPARE(profileValue("FontItalic"), QByteArray("1"));

    // The next start, on a printer of twice the resolution: the same font in points.
    resetSessionState(); // as the program ends
    chosenFontTenths = 0;
    loadStartupSettings();
    QCOMPARE(QString(chosenFont.lfFaceName), QString("DejaVu Serif"));
    QCOMPARE(chosenFontTenths, 105);
    RecordConfig cfg;
    cfg.dpiX = cfg.dpiY = 600;
    cfg.modelMetrics = true;
    RecordConfigure(cfg);
    fill(0, {"label"});
    runPrintJob(nullptr, 1);
    const RecordedText& t = lastDoc().texts.back();
    QCOMPARE(t.text, std::string("label"));
    QCOMPARE(t.face, std::string("DejaVu Serif"));
    QCOMPARE(t.fontTenths, 105); // 10.5 points, as a choice made in this run prints
    QCOMPARE(t.fontHeight, -88);
    QCOMPARE(t.weight, FW_BOLD);
    QVERIFY(t.italic);
}

// The real Font dialog opened on 10.5 pt shows 10.5, lists half points, refuses sizes it
// cannot print, and a size typed with a decimal is the size printed.
void TestPrintJob::realFontDialogHalfPoints() {
    prepare(kRecordingPrinter, true, 300);
    std::strcpy(chosenFont.lfFaceName, "DejaVu Sans");
    chosenFont.lfWeight = FW_NORMAL;
    chosenFontTenths = 105;
    QString startSize, startListed, startFamily, startStyle, picked, typed;
    QStringList styleNames;
    double startSample = 0, pickedSample = 0, typedSample = 0;
    QStringList listed;
    std::vector<std::tuple<QString, QString, bool, std::vector<std::string>>> refused;
    chooseFontsWith([&](QDialog* d) {
        auto* size = d->findChild<QLineEdit*>("sizeEdit");
        auto* sizes = d->findChild<QListWidget*>("sizeList");
        auto* styles = d->findChild<QListWidget*>("styleList");
        auto* sample = d->findChild<QLabel*>("sample");
        auto* family = d->findChild<QLineEdit*>("familyEdit");
        if (!size || !sizes || !styles || !sample || !family) return;
        startSize = size->text();
        startListed = sizes->currentItem() ? sizes->currentItem()->text() : QString();
        startSample = sample->font().pointSizeF();
        startFamily = family->text();
        startStyle = styles->currentItem() ? styles->currentItem()->text() : QString();
        for (int i = 0; i < styles->count(); ++i)
            styleNames << styles->item(i)->text();
        for (int i = 0; i < sizes->count(); ++i)
            listed << sizes->item(i)->text();
        clickItem(sizes, "9.5");
        picked = size->text();
        pickedSample = sample->font().pointSizeF();
        // Sizes out of range, letters (which cannot be typed), nothing and a second decimal.
        for (const char* keys : {"0", "abc", "", "1600.1", "99999"}) {
            QString shown = typeInto(size, keys);
            sunk.clear();
            pressOk(d);
            refused.emplace_back(keys, shown, d->isVisible(), sunk);
        }
        QCOMPARE(typeInto(size, "10.25"), QString("10.2"));
        typed = typeInto(size, "10.5");
        typedSample = sample->font().pointSizeF();
        clickItem(styles, "Bold");
        pressOk(d);
    });
    QCOMPARE(startSize, QString("10.5"));
    QCOMPARE(startListed, QString("10.5"));
    QCOMPARE(startSample, 10.5);
    QCOMPARE(startFamily, QString("DejaVu Sans"));
    QCOMPARE(startStyle, QString("Book"));
    // One style for each weight and slant, as a printer font carries it: the condensed faces
    // are a family of their own.
    QVERIFY(styleNames.contains("Bold") && styleNames.contains("Oblique"));
    QVERIFY2(styleNames.filter("Condensed").isEmpty(), qPrintable(styleNames.join(", ")));
    for (const char* half : {"6.5", "7.5", "8.5", "9.5", "10.5", "11.5", "12", "14", "72"})
        QVERIFY2(listed.contains(half), half);
    QCOMPARE(picked, QString("9.5"));
    QCOMPARE(pickedSample, 9.5);
    const std::vector<std::string> range{"Font: Size must be between 1 and 1600 points."};
    using Refusal = std::tuple<QString, QString, bool, std::vector<std::string>>;
    QCOMPARE(refused, (std::vector<Refusal>{{"0", "0", true, range},
                                            {"abc", "", true, range},
                                            {"", "", true, range},
                                            {"1600.1", "1600.1", true, range},
                                            {"99999", "99999", true, range}}));
    QCOMPARE(typed, QString("10.5"));
    QCOMPARE(typedSample, 10.5);
    QVERIFY(fontDialog() == nullptr);
    QCOMPARE(chosenFontTenths, 105);
    QCOMPARE(chosenFont.lfPointTenths, 105);
    QCOMPARE(chosenFont.lfHeight, -44);
    QCOMPARE(chosenFont.lfWeight, FW_BOLD);
    QCOMPARE(QString(chosenFont.lfFaceName), QString("DejaVu Sans"));
    QCOMPARE(profileValue("FontSize"), QByteArray("10.5"));
    fill(0, {"label"});
    runPrintJob(nullptr, 1);
    const RecordedText& t = lastDoc().texts.back();
    QCOMPARE(t.fontTenths, 105);
    QCOMPARE(t.fontHeight, -44);
    QCOMPARE(t.weight, FW_BOLD);
}

void TestPrintJob::realFontDialogTypedSizes_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("tenths");
    QTest::addColumn<QString>("profileSize");
    QTest::newRow("tenths are kept as typed") << "10.3" << 103 << "10.3";
    QTest::newRow("a decimal comma") << "9,5" << 95 << "9.5";
    QTest::newRow("a whole size") << "12" << 120 << "12";
    QTest::newRow("a zero decimal") << "7.0" << 70 << "7";
    QTest::newRow("the largest") << "1600" << 16000 << "1600";
    QTest::newRow("the smallest") << "1" << 10 << "1";
}

void TestPrintJob::realFontDialogTypedSizes() {
    QFETCH(QString, keys);
    QFETCH(int, tenths);
    QFETCH(QString, profileSize);
    prepare(kRecordingPrinter, true, 600);
    std::strcpy(chosenFont.lfFaceName, "DejaVu Sans");
    chosenFont.lfItalic = 1;
    chosenFontTenths = 120;
    QString style;
    chooseFontsWith([&](QDialog* d) {
        if (auto* edit = d->findChild<QLineEdit*>("styleEdit")) style = edit->text();
        if (auto* size = d->findChild<QLineEdit*>("sizeEdit")) typeInto(size, keys);
        pressOk(d);
    });
    QVERIFY(sunk.empty());
    // The font's slanted face is an oblique one; it is italic to the printer.
    QCOMPARE(style, QString("Oblique"));
    QCOMPARE(chosenFont.lfItalic, BYTE(1));
    QCOMPARE(chosenFontTenths, tenths);
    QCOMPARE(chosenFont.lfPointTenths, tenths);
    QCOMPARE(profileValue("FontSize"), profileSize.toUtf8());
    fill(0, {"label"});
    runPrintJob(nullptr, 1);
    QCOMPARE(lastDoc().texts.back().fontTenths, tenths);
}

// A caller's limits narrow the sizes listed and taken.
void TestPrintJob::realFontDialogLimitedSizes() {
    LOGFONT lf{};
    std::strcpy(lf.lfFaceName, "DejaVu Sans");
    lf.lfPointTenths = 100;
    CHOOSEFONT cf{};
    cf.lStructSize = 46;
    cf.lpLogFont = &lf;
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_LIMITSIZE | CF_SCALABLEONLY;
    cf.nSizeMin = 8;
    cf.nSizeMax = 12;
    QStringList listed;
    bool effectsShown = true, openAfterRefusal = false;
    std::vector<std::string> refusal;
    BOOL ok = FALSE;
    chooseFontsWith(
        [&](QDialog* d) {
            auto* size = d->findChild<QLineEdit*>("sizeEdit");
            auto* sizes = d->findChild<QListWidget*>("sizeList");
            auto* effects = d->findChild<QWidget*>("effects");
            if (!size || !sizes || !effects) return;
            effectsShown = effects->isVisible();
            for (int i = 0; i < sizes->count(); ++i)
                listed << sizes->item(i)->text();
            typeInto(size, "14");
            pressOk(d);
            openAfterRefusal = d->isVisible();
            refusal = sunk;
            typeInto(size, "8.5");
            pressOk(d);
        },
        [&] { ok = ChooseFont(&cf); });
    QCOMPARE(listed, (QStringList{"8", "8.5", "9", "9.5", "10", "10.5", "11", "11.5", "12"}));
    QVERIFY(!effectsShown);
    QVERIFY(openAfterRefusal);
    QCOMPARE(refusal, (std::vector<std::string>{"Font: Size must be between 8 and 12 points."}));
    QCOMPARE(ok, TRUE);
    QCOMPARE(cf.iPointSize, 85);
    QCOMPARE(lf.lfPointTenths, 85);
}

void TestPrintJob::fontDialogOpensOnTheFontInUse() {
    // Nothing chosen yet: the dialog opens on the printer's own font, 12 points, and a
    // cancelled dialog leaves the choice empty.
    prepare();
    HDC dc = createPrinterDC();
    QVERIFY(dc);
    char face[LF_FACESIZE] = {};
    GetTextFace(dc, sizeof face, face);
    presetChosenFont(dc);
    QCOMPARE(QString(chosenFont.lfFaceName), QString(face));
    QCOMPARE(-chosenFont.lfHeight * 72 / GetDeviceCaps(dc, LOGPIXELSY), 12);
    DeleteDC(dc);
    chosenFont = LOGFONT{};
    SeamAnswer a;
    a.kind = SeamKind::FontDialog;
    a.result = 0;
    SeamQueue(a);
    chooseFonts(nullptr);
    QCOMPARE(QString::fromStdString(SeamLog().back().text), QString(face));
    QCOMPARE(chosenFont.lfFaceName[0], '\0');
    QCOMPARE(chosenFont.lfHeight, 0);

    // A font kept in the profile: the dialog opens on it, sized for the printer.
    profile.put("Mardex.ini",
                QByteArray("[Mardex]\n") + kDefinition + "FontFace=DejaVu Sans Mono\nFontSize=9\n");
    loadStartupSettings();
    SeamQueue(a);
    chooseFonts(nullptr);
    QCOMPARE(QString::fromStdString(SeamLog().back().text), QString("DejaVu Sans Mono"));
    dc = createPrinterDC();
    presetChosenFont(dc);
    QCOMPARE(chosenFont.lfHeight, -38); // 9 points at 300 dpi, rounded as the dialog reads it
    QCOMPARE(chosenFont.lfWeight, FW_NORMAL);
    DeleteDC(dc);
}

void TestPrintJob::spoiledFontKeysAreIgnored_data() {
    QTest::addColumn<QByteArray>("keys");
    QTest::newRow("size not a number") << QByteArray("FontFace=Serif\nFontSize=twelve\n");
    QTest::newRow("size zero") << QByteArray("FontFace=Serif\nFontSize=0\n");
    QTest::newRow("no face") << QByteArray("FontSize=12\n");
    QTest::newRow("face too long")
        << QByteArray("FontFace=" + QByteArray(40, 'F') + "\nFontSize=12\n");
}

void TestPrintJob::spoiledFontKeysAreIgnored() {
    QFETCH(QByteArray, keys);
    prepare();
    profile.put("Mardex.ini", QByteArray("[Mardex]\n") + kDefinition + keys);
    loadStartupSettings();
    QCOMPARE(chosenFontTenths, 0);
    QCOMPARE(chosenFont.lfFaceName[0], '\0');
    // Printing keeps the printer's own font.
    fill(0, {"label"});
    runPrintJob(nullptr, 1);
    QCOMPARE(lastDoc().texts.back().fontHeight, 0);
}

void TestPrintJob::printerSetupChoiceIsUsedNext() {
    prepare();
    SeamAnswer a;
    a.kind = SeamKind::PrintDialog;
    a.result = 1;
    a.printer = "Other Recorder,MARDEXREC,OUT2:";
    SeamQueue(a);
    QCOMPARE(printerSetupDialog(nullptr), 1);
    QVERIFY(printerSetup.hDevMode && printerSetup.hDevNames);
    QCOMPARE(SeamLog().back().style & PD_PRINTSETUP, static_cast<UINT>(PD_PRINTSETUP));
    fill(0, {"x"});
    runPrintJob(nullptr, 1);
    QCOMPARE(lastDoc().device, std::string("Other Recorder"));
    QCOMPARE(lastDoc().port, std::string("OUT2:"));
    QCOMPARE(std::string(printerNames.device.c_str()), std::string("Other Recorder"));
    a.kind = SeamKind::FontDialog;
    a.pointSize = 100;
    SeamQueue(a);
    chooseFonts(nullptr);
    QCOMPARE(lastDoc().device, std::string("Other Recorder"));
    // A cancelled Printer Setup keeps the choice.
    a.kind = SeamKind::PrintDialog;
    a.result = 0;
    SeamQueue(a);
    QCOMPARE(printerSetupDialog(nullptr), 0);
    fill(0, {"x"});
    runPrintJob(nullptr, 1);
    QCOMPARE(lastDoc().device, std::string("Other Recorder"));
}

void TestPrintJob::singleMultipleAndEmptySheet() {
    // Single: the first cell with lines at or after singleCellIndex, and that one only.
    prepare();
    multiLabelMode = 0;
    singleCellIndex = 3;
    fill(2, {"before"});
    fill(5, {"chosen"});
    fill(7, {"after"});
    runPrintJob(nullptr, 1);
    std::vector<Text> got = textsOf(lastDoc());
    QCOMPARE(got.back(), (Text{1305 + 31, 2 * 300 + 150 + 62, "chosen"}));
    for (const Text& t : got)
        QVERIFY(t.text != "before" && t.text != "after");
    QCOMPARE(static_cast<int>(serialNext), 13);

    // Multiple: every cell with lines, in table order.
    prepare();
    fill(8, {"last"});
    fill(1, {"first"});
    runPrintJob(nullptr, 1);
    got = textsOf(lastDoc());
    QCOMPARE(got.front().text, std::string("QuillSW12"));
    QCOMPARE(got.front().y, 150);
    QCOMPARE(got.back().text, std::string("last"));

    // No cell holds lines: one empty page, a normal end.
    prepare();
    QCOMPARE(static_cast<int>(runPrintJob(nullptr, 1)), 1);
    QCOMPARE(lastDoc().pagesStarted, 1);
    QVERIFY(lastDoc().texts.empty());
    QVERIFY(lastDoc().ended);
}

void TestPrintJob::noPrinter_data() {
    QTest::addColumn<QString>("entry");
    QTest::newRow("unknown driver") << "Office Laser,LASER,LPT1:";
    QTest::newRow("no port") << "Office Laser,MARDEXREC";
    QTest::newRow("empty") << "";
}

void TestPrintJob::noPrinter() {
    QFETCH(QString, entry);
    QByteArray e = entry.toUtf8();
    prepare(e.constData());
    fill(0, {"kept"});
    QCOMPARE(static_cast<int>(runPrintJob(nullptr, 1)), 0);
    QCOMPARE(messages(), std::vector<std::string>{"ERROR: Cannot create printer DC!"});
    QCOMPARE(static_cast<int>(cellTable[0].lineCount), 1);
    QVERIFY(RecordedDocs().empty());
    // The default entry is split at its commas, blanks after them skipped.
    prepare("Office Laser, MARDEXREC, LPT1:");
    HDC dc = createPrinterDC();
    QVERIFY(dc);
    DeleteDC(dc);
    QCOMPARE(lastDoc().device, std::string("Office Laser"));
    QCOMPARE(lastDoc().port, std::string("LPT1:"));
}

void TestPrintJob::documentFailuresKeepCells_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("message");
    QTest::newRow("SetAbortProc") << 0 << "ERROR: The SetAbortProc function failed.";
    QTest::newRow("StartDoc") << 1 << "ERROR: STARTDOC escape problem";
    QTest::newRow("EndDoc") << 2 << "ERROR: EndDoc function problem";
}

void TestPrintJob::documentFailuresKeepCells() {
    QFETCH(int, which);
    QFETCH(QString, message);
    prepare();
    saveSerial = 1;
    RecordConfig cfg;
    cfg.modelMetrics = true;
    cfg.failSetAbortProc = which == 0;
    cfg.failStartDoc = which == 1;
    cfg.failEndDoc = which == 2;
    RecordConfigure(cfg);
    fill(0, {"a"});
    fill(1, {"b"});
    QCOMPARE(static_cast<int>(runPrintJob(nullptr, 1)), 0);
    QCOMPARE(messages(), std::vector<std::string>{message.toStdString()});
    QVERIFY(lastDoc().deleted);
    QVERIFY(!printingDialog);
    QCOMPARE(profileValue("SerialNumberStart"), QByteArray("<none>"));
    // Cells not printed keep their lines (the EndDoc failure comes after the drawing).
    if (which < 2) {
        QCOMPARE(static_cast<int>(cellTable[0].lineCount), 1);
        QVERIFY(cellTable[1].lineText[0]);
    } else {
        QVERIFY(lastDoc().abandoned);
    }
}

void TestPrintJob::cancelDuringJob() {
    prepare();
    saveSerial = 1;
    WritePrivateProfileString(PROFILE_SECTION, "SerialNumberStart", "12", PROFILE_FILE);
    fill(0, {"a"});
    fill(4, {"b"});
    QString page, document, printer;
    // While the job runs, its abort procedure pumps the program's events: press Cancel then.
    QTimer::singleShot(0, [&] {
        QVERIFY(printingDialog);
        char buf[128];
        GetDlgItemText(printingDialog, IDC_PRINT_PAGE, buf, sizeof buf);
        page = buf;
        GetDlgItemText(printingDialog, IDC_PRINT_DOCUMENT, buf, sizeof buf);
        document = buf;
        GetDlgItemText(printingDialog, IDC_PRINT_PRINTER, buf, sizeof buf);
        printer = buf;
        SendMessage(printingDialog, WM_COMMAND, IDCANCEL, 0);
    });
    QCOMPARE(static_cast<int>(runPrintJob(nullptr, 1)), 1);
    QCOMPARE(page, QString("Now printing Page 1 of"));
    QCOMPARE(document, QString("'PRNCDLG' on the"));
    QCOMPARE(printer, QString("Recorder on REC:"));
    const RecordedDoc& d = lastDoc();
    QVERIFY(d.abandoned);
    QVERIFY(!d.ended);
    QCOMPARE(static_cast<int>(abortFlag), 1);
    // The job still ran through and emptied its cells, but nothing was delivered: no serial
    // number is used up, in memory or in the profile.
    QCOMPARE(static_cast<int>(serialNext), 12);
    QCOMPARE(static_cast<int>(cellTable[4].lineCount), 0);
    QCOMPARE(profileValue("SerialNumberStart"), QByteArray("12"));
    QVERIFY(!printingDialog);
}

void TestPrintJob::copiesCarryTheSameLabels() {
    prepare();
    fill(0, {"a", "b"});
    fill(3, {"c"});
    runPrintJob(nullptr, 3);
    const RecordedDoc& d = lastDoc();
    QCOMPARE(d.pagesStarted, 3);
    QVERIFY(!textsOf(d, 1).empty());
    QCOMPARE(textsOf(d, 2), textsOf(d, 1));
    QCOMPARE(textsOf(d, 3), textsOf(d, 1));
    QVERIFY(d.ended);
    // A copy repeats the labels, numbers included: two numbers used, not six.
    QCOMPARE(static_cast<int>(serialNext), 14);
}

void TestPrintJob::serialSavedOnlyWhenAsked() {
    prepare();
    WritePrivateProfileString(PROFILE_SECTION, "SerialNumberStart", "12", PROFILE_FILE);
    saveSerial = 0;
    fill(0, {"a"});
    runPrintJob(nullptr, 1);
    QCOMPARE(profileValue("SerialNumberStart"), QByteArray("12"));
    saveSerial = 1;
    fill(0, {"a"});
    runPrintJob(nullptr, 1);
    QCOMPARE(profileValue("SerialNumberStart"), QByteArray("14"));
}

void TestPrintJob::serialStepFromSettings() {
    prepare();
    QCOMPARE(static_cast<int>(serialStep()), 1);
    WritePrivateProfileString(PROFILE_SECTION, "IncrementSerial", "5", PROFILE_FILE);
    QCOMPARE(static_cast<int>(serialStep()), 5);
    WritePrivateProfileString(PROFILE_SECTION, "IncrementSerial", "0", PROFILE_FILE);
    QCOMPARE(static_cast<int>(serialStep()), 1);
    // A stored step is read as the serial settings dialog reads it: whole 16-bit numbers, a
    // negative one included; anything else is 1.
    const std::pair<const char*, int> stored[] = {{"-3", -3},   {"32767", 32767}, {"70000", 1},
                                                  {"40000", 1}, {"-40000", 1},    {"x", 1}};
    for (auto [text, step] : stored) {
        WritePrivateProfileString(PROFILE_SECTION, "IncrementSerial", text, PROFILE_FILE);
        QCOMPARE(static_cast<int>(serialStep()), step);
    }
    serialIncrement = 10; // the serial settings dialog's value wins once it has run
    fill(0, {"a"});
    fill(1, {"b"});
    runPrintJob(nullptr, 1);
    QCOMPARE(static_cast<int>(serialNext), 32);
    QCOMPARE(lastDoc().texts[0].text, std::string("QuillSW12"));
    // A negative step prints as the dialog shows it: counting down.
    serialIncrement = -5;
    fill(0, {"a"});
    fill(1, {"b"});
    runPrintJob(nullptr, 1);
    QCOMPARE(static_cast<int>(serialNext), 22);
    QCOMPARE(lastDoc().texts[0].text, std::string("QuillSW32"));
}

void TestPrintJob::printDialogCancelAndConfirm() {
    prepare();
    fill(0, {"a"});
    SeamAnswer a;
    a.kind = SeamKind::PrintDialog;
    a.result = 0;
    SeamQueue(a);
    QCOMPARE(static_cast<int>(printLabels(nullptr)), 0);
    QVERIFY(RecordedDocs().empty());
    UINT flags = SeamLog().back().style;
    QCOMPARE(flags & (PD_NOSELECTION | PD_NOPAGENUMS | PD_COLLATE | PD_HIDEPRINTTOFILE),
             static_cast<UINT>(PD_NOSELECTION | PD_NOPAGENUMS | PD_COLLATE | PD_HIDEPRINTTOFILE));
    a.result = 1;
    a.copies = 2;
    SeamQueue(a);
    QCOMPARE(static_cast<int>(printLabels(nullptr)), 1);
    QCOMPARE(lastDoc().pagesStarted, 2);
    QVERIFY(printerSetup.hDevNames);
}

void TestPrintJob::pdfPositionsReadBack() {
    prepare(kRecordingPrinter, false);
    QString out = profile.path("sheet.pdf");
    answerPrint(out);
    printerFont = fontOfHeight(-40, "DejaVu Sans");
    fill(0, {"Ann", "Oak"});
    fill(5, {"Bob", "Elm"});
    QCOMPARE(static_cast<int>(printLabels(nullptr)), 1);
    QVERIFY(QFile::exists(out));
    // The metrics of the font on the PDF printer, for the expected positions.
    HDC dc = createPrinterDC();
    SelectObject(dc, printerFont);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    int extent = LOWORD(GetTextExtent(dc, "QuillSW13", 9));
    DeleteDC(dc);
    int aveW = tm.tmAveCharWidth, lineH = tm.tmHeight + tm.tmExternalLeading;
    QVector<PdfWord> words;
    QVERIFY(readPdfWords(out, words));
    auto find = [&](const QString& t) {
        for (const PdfWord& w : words)
            if (w.text.endsWith(t)) return w;
        return PdfWord{};
    };
    struct Want {
        const char* text;
        int x, y;
    } want[] = {{"Ann", 45 + aveW, 150 + lineH},
                {"Oak", 45 + aveW, 150 + 2 * lineH},
                // cell 5: row 2, column 1
                {"Bob", 1305 + aveW, 750 + lineH},
                {"Elm", 1305 + aveW, 750 + 2 * lineH}};
    for (const Want& w : want) {
        PdfWord got = find(w.text);
        QVERIFY2(!got.text.isEmpty(), w.text);
        QVERIFY2(std::abs(got.xMin - devToPoints(w.x, 300)) < 1.0,
                 qPrintable(QString("%1 x %2").arg(w.text).arg(got.xMin)));
        QVERIFY2(std::abs(got.yMin - devToPoints(w.y, 300)) < 1.5,
                 qPrintable(QString("%1 y %2").arg(w.text).arg(got.yMin)));
    }
    // The serial number ends one average width inside the label's right edge; the fillers
    // reach down to the lines' left edge.
    PdfWord serial = find("QuillSW13");
    QVERIFY(!serial.text.isEmpty());
    QVERIFY(std::abs(serial.xMax - devToPoints(1305 + 1200 - aveW, 300)) < 1.0);
    QVERIFY(std::abs(serial.yMin - devToPoints(750, 300)) < 1.5);
    double leftmost = 1e9;
    for (const PdfWord& w : words)
        if (w.text.startsWith('*') && std::abs(w.yMin - serial.yMin) < 0.5)
            leftmost = std::min(leftmost, w.xMin);
    QVERIFY2(leftmost > devToPoints(1305, 300) - 0.5 &&
                 leftmost < devToPoints(1305 + aveW, 300) + 1.0,
             qPrintable(QString::number(leftmost)));
    Q_UNUSED(extent);
}

void TestPrintJob::cancelledPdfJobLeavesNoFile() {
    prepare(kRecordingPrinter, false);
    QString out = profile.path("cancelled.pdf");
    answerPrint(out);
    fill(0, {"a"});
    QTimer::singleShot(0, [] { SendMessage(printingDialog, WM_COMMAND, IDCANCEL, 0); });
    QCOMPARE(static_cast<int>(printLabels(nullptr)), 1);
    QVERIFY(!QFile::exists(out));
    QStringList left =
        QDir(profile.dir()).entryList({"*.part", "*.pdf"}, QDir::Files | QDir::Hidden);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(",")));
}

void TestPrintJob::labelTextsStayInsideTheirCells() {
    // A line longer than the label and ten lines on a one-inch label, fitting off: what shows
    // stays inside each label's own rectangle; the calls themselves are as the formulas say.
    // The long line is cut where it leaves the label's room.
    prepare();
    std::string longLine(60, 'W');
    fill(0, {longLine});
    fill(1, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"});
    runPrintJob(nullptr, 1);
    const int aveW = 31;
    struct Cell {
        int x, y;
    } cells[] = {{45, 150}, {1305, 150}};
    bool cut = false, hidden = false;
    for (const RecordedText& t : lastDoc().texts) {
        bool isLong = t.text.size() > 1 && t.text[0] == 'W';
        const Cell& c = t.x >= 1305 - 31 * 40 && t.x < 1305 + 1200 && !isLong && !(t.x < 1245)
                            ? cells[1]
                            : cells[0];
        if (t.shown.empty()) {
            hidden = true;
            continue;
        }
        QVERIFY2(t.shownX >= c.x &&
                     t.shownX + static_cast<int>(t.shown.size()) * aveW <= c.x + 1200,
                 t.text.c_str());
        QVERIFY2(t.y >= c.y && t.y < c.y + 300, t.text.c_str());
        if (isLong) {
            // One word wider than the label: cut at a whole character, one average width
            // inside either edge, not at the edge itself.
            cut = true;
            QCOMPARE(t.text, std::string((1200 - 2 * aveW) / aveW, 'W'));
            QCOMPARE(t.shown, t.text);
        }
    }
    QVERIFY(cut);
    QVERIFY(hidden); // the lines below the label's bottom
    // The label with the cut line is said once, after the job, by its first line.
    int told = 0;
    for (const SeamShown& s : SeamLog())
        if (s.kind == SeamKind::MessageBox && s.caption == "Mardex") {
            ++told;
            QCOMPARE(QString::fromStdString(s.text),
                     QString("1 label had lines cut: ") + QString(40, 'W') + "...");
        }
    QCOMPARE(told, 1);
    // On the PDF printer the words read back lie inside their labels too.
    prepare(kRecordingPrinter, false);
    QString out = profile.path("clipped.pdf");
    answerPrint(out);
    fill(0, {longLine + " tail"});
    fill(2, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
    QCOMPARE(static_cast<int>(printLabels(nullptr)), 1);
    QVector<PdfWord> words;
    QVERIFY(readPdfWords(out, words));
    for (const PdfWord& w : words) {
        double right = devToPoints(45 + 1200, 300) + 0.01;
        double top = devToPoints(w.yMin < devToPoints(450, 300) - 5 ? 150 : 450, 300) - 0.01;
        QVERIFY2(w.xMax <= right,
                 qPrintable(QString("%1 %2 %3").arg(w.text).arg(w.xMax).arg(right)));
        // pdftotext boxes a word by its font's whole height, a little beyond the line itself.
        QVERIFY2(w.yMin >= top - 1.5 && w.yMax <= top + devToPoints(300, 300) + 1.5,
                 qPrintable(w.text));
        QVERIFY(w.text != "tail");
    }
}

void TestPrintJob::fontChosenOnOnePrinterKeepsItsSizeOnAnother() {
    // 10 points chosen on a 300 dpi printer, printed at 1200 dpi: 10 points there too.
    prepare(kRecordingPrinter, true, 300);
    SeamAnswer a;
    a.kind = SeamKind::FontDialog;
    std::strcpy(a.font.lfFaceName, "DejaVu Sans");
    a.pointSize = 100;
    SeamQueue(a);
    chooseFonts(nullptr);
    RecordConfig cfg;
    cfg.dpiX = cfg.dpiY = 1200;
    cfg.modelMetrics = true;
    RecordConfigure(cfg);
    fill(0, {"label"});
    runPrintJob(nullptr, 1);
    QCOMPARE(lastDoc().texts.back().fontHeight, static_cast<int>(printerFontHeight(100, 1200)));
    QCOMPARE(lastDoc().texts.back().fontHeight, -167);
    QCOMPARE(lastDoc().texts.back().fontTenths, 100);
    // Back on 300 dpi: 10 points there, 41.67 units.
    RecordConfig back;
    back.modelMetrics = true;
    RecordConfigure(back);
    fill(0, {"label"});
    runPrintJob(nullptr, 1);
    QCOMPARE(lastDoc().texts.back().fontHeight, -42);
    QCOMPARE(lastDoc().texts.back().fontTenths, 100);
}

void TestPrintJob::serialNumbersPast16Bits() {
    prepare();
    saveSerial = 1;
    serialNext = serialNextStored = 32766;
    fill(0, {"a"});
    fill(1, {"b"});
    fill(2, {"c"});
    runPrintJob(nullptr, 1);
    std::vector<std::string> serials;
    for (const RecordedText& t : lastDoc().texts)
        if (t.text.rfind("QuillSW", 0) == 0) serials.push_back(t.text);
    QCOMPARE(serials, (std::vector<std::string>{"QuillSW32766", "QuillSW32767", "QuillSW32768"}));
    QCOMPARE(profileValue("SerialNumberStart"), QByteArray("32769"));
    // Stored values read as they stand, the 16-bit ones of today included.
    for (const char* v : {"-4115", "40000", "2147483647"}) {
        WritePrivateProfileString(PROFILE_SECTION, "SerialNumberStart", v, PROFILE_FILE);
        loadStartupSettings();
        QCOMPARE(QByteArray::number(serialNext), QByteArray(v));
    }
}

void TestPrintJob::pdfPrinterAsksWhereToSave() {
    prepare(kPdfPrinter, false);
    QDir home(profile.dir());
    QVERIFY(home.mkpath("Documents") && home.mkpath("elsewhere"));
    QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", profile.dir().toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
    QString docs = home.filePath("Documents");
    auto print = [&](const std::string& answer, int yesNo = 0) {
        SeamAnswer p;
        p.kind = SeamKind::PrintDialog;
        SeamQueue(p);
        SeamAnswer s;
        s.kind = SeamKind::SaveFileDialog;
        s.path = answer;
        SeamQueue(s);
        if (yesNo) {
            SeamAnswer m;
            m.kind = SeamKind::MessageBox;
            m.result = yesNo;
            SeamQueue(m);
        }
        fill(0, {"a"});
        return static_cast<int>(printLabels(nullptr));
    };
    auto lastShown = [](SeamKind kind) {
        for (auto it = SeamLog().rbegin(); it != SeamLog().rend(); ++it)
            if (it->kind == kind) return *it;
        return SeamShown{};
    };
    // The first time: the documents folder, the document's name.
    QCOMPARE(print("PRNCDLG.pdf"), 1);
    QCOMPARE(QString::fromStdString(lastShown(SeamKind::SaveFileDialog).text),
             docs + "/PRNCDLG.pdf");
    QVERIFY(QFile::exists(docs + "/PRNCDLG.pdf"));
    qint64 size = QFileInfo(docs + "/PRNCDLG.pdf").size();
    // Next time a name not taken yet; choosing the taken one asks first, and No prints nothing.
    SeamReset();
    SeamEnable(true);
    QCOMPARE(print("PRNCDLG.pdf", IDNO), 0);
    QCOMPARE(QString::fromStdString(lastShown(SeamKind::SaveFileDialog).text),
             docs + "/PRNCDLG-2.pdf");
    SeamShown question = lastShown(SeamKind::MessageBox);
    QCOMPARE(QString::fromStdString(question.text),
             docs + "/PRNCDLG.pdf already exists.\nDo you want to replace it?");
    QCOMPARE(QFileInfo(docs + "/PRNCDLG.pdf").size(), size);
    QVERIFY(cellTable[0].lineCount > 0); // nothing printed: the label is still there
    // Yes replaces it; another folder chosen is where the next dialog starts.
    QCOMPARE(print("PRNCDLG.pdf", IDYES), 1);
    QString other = home.filePath("elsewhere") + "/mine.pdf";
    QCOMPARE(print(other.toStdString()), 1);
    QVERIFY(QFile::exists(other));
    QCOMPARE(print("PRNCDLG.pdf"), 1);
    QCOMPARE(QString::fromStdString(lastShown(SeamKind::SaveFileDialog).text),
             home.filePath("elsewhere") + "/PRNCDLG.pdf");
    QVERIFY(QFile::exists(home.filePath("elsewhere") + "/PRNCDLG.pdf"));
    qputenv("HOME", oldHome);
}

void TestPrintJob::printerSetupPaperReachesThePdfPrinter() {
    prepare(kPdfPrinter, false);
    SeamAnswer a;
    a.kind = SeamKind::PrintDialog;
    a.paper = "A5";
    SeamQueue(a);
    QCOMPARE(printerSetupDialog(nullptr), 1);
    QString out = profile.path("a5.pdf");
    SeamAnswer p;
    p.kind = SeamKind::PrintDialog;
    SeamQueue(p);
    SeamAnswer s;
    s.kind = SeamKind::SaveFileDialog;
    s.path = out.toStdString();
    SeamQueue(s);
    fill(0, {"a"});
    QCOMPARE(static_cast<int>(printLabels(nullptr)), 1);
    QVector<PdfWord> words;
    QVector<PdfPage> pages;
    QVERIFY(readPdfWords(out, words, &pages));
    QVERIFY2(std::abs(pages[0].width - 419.5) < 1 && std::abs(pages[0].height - 595.3) < 1,
             qPrintable(QString("%1 x %2").arg(pages[0].width).arg(pages[0].height)));
}

// A file chosen in the Print dialog is the file, with no further question; without one the save
// question comes; the calibration page on the PDF printer asks as labels do (the command line's
// does not); nothing to print says so before any dialog.
void TestPrintJob::oneSaveQuestion() {
    prepare("PDF,MARDEXPDF,FILE:", false);
    QDir home(profile.dir());
    QVERIFY(home.mkpath("Documents"));
    QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", profile.dir().toUtf8());
    auto count = [](SeamKind kind) {
        int n = 0;
        for (const SeamShown& s : SeamLog())
            n += s.kind == kind;
        return n;
    };
    // The Print dialog's own file.
    QString chosen = profile.path("chosen.pdf");
    answerPrint(chosen);
    fill(0, {"Chosen"});
    QCOMPARE(static_cast<int>(printLabels(nullptr)), 1);
    QCOMPARE(count(SeamKind::SaveFileDialog), 0);
    QVector<PdfWord> words;
    QVERIFY(readPdfWords(chosen, words));
    QVERIFY(std::any_of(words.begin(), words.end(),
                        [](const PdfWord& w) { return w.text == "Chosen"; }));
    // None chosen there: one save question.
    SeamAnswer p;
    p.kind = SeamKind::PrintDialog;
    SeamQueue(p);
    SeamAnswer save;
    save.kind = SeamKind::SaveFileDialog;
    save.path = profile.path("asked.pdf").toStdString();
    SeamQueue(save);
    fill(0, {"Asked"});
    QCOMPARE(static_cast<int>(printLabels(nullptr)), 1);
    QCOMPARE(count(SeamKind::SaveFileDialog), 1);
    QVERIFY(QFile::exists(profile.path("asked.pdf")));

    // The calibration page from the window program: asked, cancelled writes nothing.
    SeamReset();
    SeamEnable(true);
    SeamAnswer cancel;
    cancel.kind = SeamKind::SaveFileDialog;
    cancel.result = 0;
    SeamQueue(cancel);
    QStringList before = QDir(profile.dir()).entryList({"*.pdf"}, QDir::Files);
    QCOMPARE(printCalibrationPage(nullptr, true), 0);
    QCOMPARE(count(SeamKind::SaveFileDialog), 1);
    QCOMPARE(QString::fromStdString(SeamLog().back().caption),
             QString("Save the Calibration Page As"));
    QCOMPARE(QDir(profile.dir()).entryList({"*.pdf"}, QDir::Files), before);
    QVERIFY(!QFile::exists(home.filePath("PRNCDLG.pdf")));
    save.path = profile.path("calibration-page.pdf").toStdString();
    SeamQueue(save);
    QCOMPARE(printCalibrationPage(nullptr, true), 1);
    QVERIFY(QFileInfo(profile.path("calibration-page.pdf")).size() > 0);
    // The command line's page goes where --output (or the default) says, unasked.
    int asked = count(SeamKind::SaveFileDialog);
    resetSessionState(); // no printer chosen in a dialog, as on the command line
    loadStartupSettings();
    PrintSetDefaultOutput(profile.path("cli-page.pdf").toUtf8().constData());
    QCOMPARE(printCalibrationPage(nullptr), 1);
    PrintSetDefaultOutput(nullptr);
    QCOMPARE(count(SeamKind::SaveFileDialog), asked);
    QVERIFY(QFile::exists(profile.path("cli-page.pdf")));

    // Nothing to print: said, and no dialog at all.
    SeamReset();
    SeamEnable(true);
    releaseAllCellLines();
    for (LabelCell& c : cellTable)
        c.lineCount = 0;
    QCOMPARE(static_cast<int>(printLabels(nullptr)), 0);
    QCOMPARE(static_cast<int>(SeamLog().size()), 1);
    QCOMPARE(QString::fromStdString(SeamLog().back().text), QString("No labels to print"));
    qputenv("HOME", oldHome);
}

// A job is shared among processes only where each gets pages enough to pay for starting it:
// a sheet of ten labels, sixty pages a worker.
void TestPrintJob::sharedOnlyWhereItPays_data() {
    QTest::addColumn<int>("workers");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("shared");
    QTest::newRow("one core") << 1 << 100000 << 0 << 1;
    QTest::newRow("two cores, 450 labels") << 2 << 450 << 0 << 1;
    QTest::newRow("two cores, 119 pages") << 2 << 1190 << 0 << 1;
    QTest::newRow("two cores, 120 pages") << 2 << 1200 << 0 << 2;
    QTest::newRow("start label adds a page") << 2 << 1195 << 5 << 2;
    QTest::newRow("fifteen cores, 2,000 labels") << 15 << 2000 << 0 << 3;
    QTest::newRow("fifteen cores, 100,000 labels") << 15 << 100000 << 0 << 15;
}

void TestPrintJob::sharedOnlyWhereItPays() {
    QFETCH(int, workers);
    QFETCH(int, entries);
    QFETCH(int, start);
    QFETCH(int, shared);
    const LabelLayout layout = currentLayout;
    const int savedWorkers = printWorkers;
    const int16_t savedStart = startLabelIndex, savedOpen = addressFileOpen,
                  savedMulti = multiLabelMode, savedReplicate = replicateMode;
    currentLayout.cellCount = 10;
    printWorkers = workers;
    startLabelIndex = static_cast<int16_t>(start);
    addressFileOpen = 1;
    multiLabelMode = 1;
    replicateMode = 0;
    const int got = sharedWorkers(entries);
    currentLayout = layout;
    printWorkers = savedWorkers;
    startLabelIndex = savedStart;
    addressFileOpen = savedOpen;
    multiLabelMode = savedMulti;
    replicateMode = savedReplicate;
    QCOMPARE(got, shared);
}

QTEST_MAIN(TestPrintJob)
#include "test_printjob.moc"
