// The label sheet and its cells, driven as a user drives them: real mouse clicks on the cell
// and button widgets, the address editor and the Print dialog answered by the automation seam,
// and the labels read back from the PDF printer's output.
#include "support/pdfwords.h"
#include "support/sheet_fixture.h"

#include <QDir>
#include <QImage>
#include <QtTest>

#include <cmath>
#include <cstring>

using namespace sheettest;

namespace {

// Origins of the example's cells on the PDF printer at 300 dots per inch: the left margin .15
// is 44 units, the pitch across 4 + .19 inches is 1200 + 57, the top margin .50 is 150 and the
// pitch down 300.
int originX(int k) { return 44 + (k % 2) * 1257; }
int originY(int k) { return 150 + (k / 2) * 300; }

const Fields kSmith = {"Smith", "Elm", "", "Salem", "IL", "", "12345", ""};

QVector<PdfWord> wordsOf(const QString& pdf) {
    QVector<PdfWord> words;
    if (!readPdfWords(pdf, words)) qWarning("pdftotext could not read %s", qPrintable(pdf));
    return words;
}

QVector<PdfWord> find(const QVector<PdfWord>& words, const QString& text) {
    QVector<PdfWord> out;
    for (const PdfWord& w : words)
        if (w.text == text || (text.startsWith("QuillSW") && w.text.endsWith(text)))
            out.push_back(w);
    return out;
}

bool near(double points, int units, double tolerance) {
    return std::abs(points - devToPoints(units, 300)) < tolerance;
}

// A word stands at device position (x, y): within a point across and a point and a half down.
bool standsAt(const PdfWord& w, int x, int y) {
    return near(w.xMin, x, 1.0) && near(w.yMin, y, 1.5);
}

QString describe(const QVector<PdfWord>& words) {
    QStringList s;
    for (const PdfWord& w : words)
        s << QString("%1@%2,%3").arg(w.text).arg(w.xMin).arg(w.yMin);
    return s.join(" ");
}

bool isRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80; }
bool isDark(QRgb c) { return qRed(c) < 110 && qGreen(c) < 110 && qBlue(c) < 110; }

// Red pixels in row y of the picture, from x0 on, in the first run of them.
int redRun(const QImage& img, int y, int x0) {
    int x = x0;
    while (x < img.width() && !isRed(img.pixel(x, y)))
        ++x;
    int n = 0;
    while (x < img.width() && isRed(img.pixel(x, y)))
        ++x, ++n;
    return n;
}

// The next message box is answered with result.
void answerQuestion(int result) {
    SeamAnswer a;
    a.kind = SeamKind::MessageBox;
    a.result = result;
    SeamQueue(a);
}

QString lastMessage() {
    for (auto it = SeamLog().rbegin(); it != SeamLog().rend(); ++it)
        if (it->kind == SeamKind::MessageBox) return QString::fromStdString(it->text);
    return QString();
}

// A real key press on the widget of the window with the focus, then every message it caused.
void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    HWND f = GetFocus();
    QVERIFY(f && f->client);
    QTest::keyClick(f->client.data(), key, mods);
    runQueuedMessages();
}

int focusedCell() {
    for (int k = 0; k < CELL_TABLE_SIZE; ++k)
        if (cellTable[k].window && cellTable[k].window == GetFocus()) return k;
    return -1;
}

QString screenshotPath(const char* name) {
    QDir().mkpath("screenshots");
    return QDir("screenshots").absoluteFilePath(name);
}

} // namespace

class TestSheet : public QObject {
    Q_OBJECT
    Profile profile;
    HWND main = nullptr;

    HWND sheetOf(int k) { return GetParent(cellTable[k].window); }
    bool marked(int k) { return GetWindowWord(cellTable[k].window, CELL_MARK_WORD) != 0; }

  private slots:
    void init() {
        profile.prepare();
        main = makeMainWindow();
    }
    void cleanup() {
        if (IsWindow(main)) DestroyWindow(main);
        runQueuedMessages();
        SeamEnable(false);
        SeamReset();
    }

    void geometryInEveryMode_data();
    void geometryInEveryMode();
    void openedFromTheMainWindow();
    void quickCommandsOfTheMainWindow_data();
    void quickCommandsOfTheMainWindow();
    void singleClickPrintsThatCell();
    void multipleFillsEmptiesAndPrintsTheFilledCells();
    void replicateFillsEverySheetLabel();
    void clickWithoutAddress_data();
    void clickWithoutAddress();
    void linesLeftFromAnEarlierSheetShowAndPrint();
    void singleAndReplicateSheetsStartWithoutLeftovers();
    void theEditorHoldsTheSheetsButtons();
    void escClosesTheSheet();
    void sheetWaitsForAClickInProgress();
    void maxLineCountOnlyGrows();
    void layoutBeyondTheCellTable();
    void paintingOfMarkedCells();
    void keysMoveTheFocusAndActAsClicks();
    void nothingToPrintSaysSo_data();
    void nothingToPrintSaysSo();
    void labelsKeepTheirProportions_data();
    void labelsKeepTheirProportions();
    void pushButtonsHaveTheirOwnMnemonics();
    void screenshots();
};

void TestSheet::geometryInEveryMode_data() {
    QTest::addColumn<int>("multi");
    QTest::addColumn<int>("replicate");
    QTest::addColumn<int>("fileOpen");
    // The picture to scale on a client area of 600 x 660: Letter paper at 60 pixels an inch
    // (54 in Multiple mode, where a tenth of the height stays for the buttons), in the middle
    // across; 4 x 1 inch labels, the left margin .15 and the column gap .19 as the printer
    // reads them, the top margin .50.
    QTest::addColumn<int>("cellWidth");
    QTest::addColumn<int>("cellHeight");
    QTest::addColumn<int>("x0");            // column 0
    QTest::addColumn<int>("x1");            // column 1
    QTest::addColumn<int>("y0");            // row 0
    QTest::addColumn<QString>("printText"); // empty: no buttons
    QTest::addColumn<int>("help");
    QTest::newRow("Single") << 0 << 0 << 0 << 240 << 60 << 54 << 305 << 30 << "" << 1105;
    QTest::newRow("Multiple") << 1 << 0 << 0 << 216 << 54 << 78 << 304 << 27 << "&Print" << 1118;
    QTest::newRow("Multiple with a file open")
        << 1 << 0 << 1 << 216 << 54 << 78 << 304 << 27 << "&OK" << 1118;
    QTest::newRow("Replicate") << 1 << 1 << 0 << 240 << 60 << 54 << 305 << 30 << "" << 1127;
    // Single mode wins over an unused Replicate for the help topic.
    QTest::newRow("Single after an unused Replicate")
        << 0 << 1 << 0 << 240 << 60 << 54 << 305 << 30 << "" << 1105;
}

void TestSheet::geometryInEveryMode() {
    QFETCH(int, multi);
    QFETCH(int, replicate);
    QFETCH(int, fileOpen);
    QFETCH(int, cellWidth);
    QFETCH(int, cellHeight);
    QFETCH(int, x0);
    QFETCH(int, x1);
    QFETCH(int, y0);
    QFETCH(QString, printText);
    QFETCH(int, help);
    multiLabelMode = static_cast<int16_t>(multi);
    replicateMode = static_cast<int16_t>(replicate);
    addressFileOpen = static_cast<int16_t>(fileOpen);
    helpContext = 0;
    QVERIFY(IsWindowEnabled(main));
    HWND sheet = openSheet(main);
    QVERIFY(sheet);
    QVERIFY(!IsWindowEnabled(main));
    QCOMPARE(static_cast<int>(helpContext), help);
    RECT r;
    GetClientRect(sheet, &r);
    QCOMPARE(QList<int>({int(r.right), int(r.bottom)}), QList<int>({600, 660}));
    for (int k = 0; k < 10; ++k) {
        HWND cell = cellTable[k].window;
        QVERIFY(cell && GetParent(cell) == sheet);
        QCOMPARE(cell->frame->geometry(),
                 QRect(k % 2 ? x1 : x0, y0 + (k / 2) * cellHeight, cellWidth, cellHeight));
        QVERIFY(!marked(k));
    }
    // The keyboard starts on the first label.
    QCOMPARE(GetFocus(), cellTable[0].window);
    const int ids[3] = {IDC_SHEET_PRINT, IDC_SHEET_CLOSE, IDC_SHEET_FONTS};
    const QString texts[3] = {printText, "&Close", "&Fonts..."};
    const int xs[3] = {37, 224, 411};
    for (int i = 0; i < 3; ++i) {
        HWND b = GetDlgItem(sheet, ids[i]);
        if (printText.isEmpty()) {
            QVERIFY(!b);
            continue;
        }
        QVERIFY(b);
        QCOMPARE(b->frame->geometry(), QRect(xs[i], 605, 150, 44));
        char text[32];
        GetWindowText(b, text, sizeof text);
        QCOMPARE(QString(text), texts[i]);
    }
    // Closed by its Close button when it has one, else by the system menu.
    if (!printText.isEmpty())
        click(GetDlgItem(sheet, IDC_SHEET_CLOSE));
    else {
        PostMessage(sheet, WM_SYSCOMMAND, SC_CLOSE, 0);
        runQueuedMessages();
    }
    QVERIFY(!IsWindow(sheet));
    QVERIFY(IsWindowEnabled(main));
    for (int k = 0; k < 10; ++k)
        QVERIFY(!cellTable[k].window);
    QCOMPARE(shownCount(SeamKind::PrintDialog), 0);
}

void TestSheet::openedFromTheMainWindow() {
    multiLabelMode = 1;
    currentLayout.brand = "AVERY";
    currentLayout.productCode = "5163";
    HWND sheet = openLabelSheet(main);
    QVERIFY(sheet);
    char title[80];
    GetWindowText(sheet, title, sizeof title);
    QCOMPARE(QString(title), QString("Mardex - AVERY:5163"));
    RECT desk, win;
    GetClientRect(GetDesktopWindow(), &desk);
    GetWindowRect(sheet, &win);
    int w = desk.right / 5 * 3, h = desk.bottom - 40;
    QCOMPARE(QList<int>({int(win.left), int(win.top), int(win.right - win.left),
                         int(win.bottom - win.top)}),
             QList<int>({int(desk.right / 5), 40, w, h}));
    QCOMPARE(GetParent(sheet), main);
    QVERIFY(!IsWindowEnabled(main));
    // Its cells follow the geometry of that client area.
    ScaledSheet g = computeScaledSheet(w, h);
    QCOMPARE(cellTable[9].window->frame->geometry(),
             QRect(scaledCellOrigin(g, 9).x, scaledCellOrigin(g, 9).y, g.cellWidth, g.cellHeight));
    SendMessage(sheet, WM_CLOSE, 0, 0);
    QVERIFY(IsWindowEnabled(main));
}

void TestSheet::quickCommandsOfTheMainWindow_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("replicateBefore");
    QTest::addColumn<int>("multi");
    QTest::addColumn<int>("replicate");
    QTest::addColumn<bool>("buttons");
    QTest::newRow("Single") << IDM_QUICK_SINGLE << 0 << 0 << 0 << false;
    QTest::newRow("Multiple") << IDM_QUICK_MULTIPLE << 0 << 1 << 0 << true;
    QTest::newRow("Replicate") << IDM_QUICK_REPLICATE << 0 << 1 << 1 << false;
    // Single leaves an unused Replicate in force: the sheet still behaves as Replicate.
    QTest::newRow("Single after an unused Replicate") << IDM_QUICK_SINGLE << 1 << 0 << 1 << false;
}

// The Quick menu's commands through the program's main window and its class registration.
void TestSheet::quickCommandsOfTheMainWindow() {
    QFETCH(int, command);
    QFETCH(int, replicateBefore);
    QFETCH(int, multi);
    QFETCH(int, replicate);
    QFETCH(bool, buttons);
    currentLayout.brand = "AVERY";
    currentLayout.productCode = "5163";
    replicateMode = static_cast<int16_t>(replicateBefore);
    HWND frame =
        CreateWindow(mainClassName, "Mardex", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT, 0,
                     CW_USEDEFAULT, 0, nullptr, nullptr, appInstance, nullptr);
    QVERIFY(frame);
    mainWindow = frame;
    runQueuedMessages();
    PostMessage(frame, WM_COMMAND, static_cast<WPARAM>(command), 0);
    runQueuedMessages();
    QCOMPARE(QList<int>({multiLabelMode, replicateMode}), QList<int>({multi, replicate}));
    HWND sheet = GetParent(cellTable[0].window);
    QVERIFY(IsWindow(sheet) && GetParent(sheet) == frame);
    QCOMPARE(QString::fromStdString(sheet->className), QString("LabelSheet"));
    QCOMPARE(QString::fromStdString(sheet->text), QString("Mardex - AVERY:5163"));
    QVERIFY(!IsWindowEnabled(frame));
    QCOMPARE(GetDlgItem(sheet, IDC_SHEET_PRINT) != nullptr, buttons);
    PostMessage(sheet, WM_SYSCOMMAND, SC_CLOSE, 0);
    runQueuedMessages();
    QVERIFY(!IsWindow(sheet));
    QVERIFY(IsWindowEnabled(frame));
    DestroyWindow(frame);
    runQueuedMessages();
}

void TestSheet::singleClickPrintsThatCell() {
    multiLabelMode = 0;
    HWND sheet = openSheet(main);
    QString pdf = profile.path("single.pdf");
    answerEditor(kSmith);
    answerPrint(pdf);
    clickCell(5); // row 2, column 1
    QCOMPARE(shownCount(SeamKind::Dialog, "ADDR_DE"), 1);
    QCOMPARE(SeamLog().front().caption, std::string("Mardex Address Editor"));
    QCOMPARE(shownCount(SeamKind::PrintDialog), 1);
    QCOMPARE(static_cast<int>(singleCellIndex), 5);
    QVERIFY2(!IsWindow(sheet), "the sheet closes after the print");
    QVERIFY(IsWindowEnabled(main));
    QVERIFY(QFile::exists(pdf));
    int aveW = 0, lineH = 0;
    printerMetrics(aveW, lineH);
    QVector<PdfWord> words = wordsOf(pdf);
    // The serial number takes the first line, the address the lines below it.
    struct Want {
        const char* text;
        int line;
    } want[] = {{"Smith", 1}, {"Elm", 2}, {"Salem,", 3}};
    for (const Want& w : want) {
        QVector<PdfWord> got = find(words, w.text);
        QVERIFY2(got.size() == 1, qPrintable(describe(words)));
        QVERIFY2(standsAt(got[0], originX(5) + aveW, originY(5) + w.line * lineH),
                 qPrintable(describe(got)));
    }
    QVector<PdfWord> serial = find(words, "QuillSW12");
    QCOMPARE(serial.size(), 1);
    QVERIFY(near(serial[0].xMax, originX(5) + 1200 - aveW, 1.0));
    QVERIFY(near(serial[0].yMin, originY(5), 1.5));
    QCOMPARE(find(words, "QuillSW13").size(), 0);
    // The print emptied the cell.
    QCOMPARE(static_cast<int>(cellTable[5].lineCount), 0);
    QVERIFY(!cellTable[5].lineText[0]);
}

void TestSheet::multipleFillsEmptiesAndPrintsTheFilledCells() {
    multiLabelMode = 1;
    HWND sheet = openSheet(main);
    answerEditor({"Ann", "Oak"});
    clickCell(0);
    answerEditor({"Bob", "Pine"});
    clickCell(3);
    answerEditor({"Cid", "Ash", "", "", "", "Peru"});
    clickCell(8);
    QVERIFY(IsWindow(sheet));
    QCOMPARE(shownCount(SeamKind::Dialog, "ADDR_DE"), 3);
    QCOMPARE(shownCount(SeamKind::PrintDialog), 0);
    QVERIFY(marked(0) && marked(3) && marked(8) && !marked(1));
    QCOMPARE(QList<int>({cellTable[0].lineCount, cellTable[3].lineCount, cellTable[8].lineCount}),
             QList<int>({2, 2, 3}));
    QCOMPARE(QString(cellTable[8].lineText[2]), QString("Peru"));
    // A second click asks first: No keeps the address, Yes empties cell 3, and no editor opens.
    answerQuestion(IDNO);
    clickCell(3);
    QVERIFY(marked(3) && cellTable[3].lineCount == 2);
    answerQuestion(IDYES);
    clickCell(3);
    QCOMPARE(shownCount(SeamKind::Dialog, "ADDR_DE"), 3);
    QCOMPARE(lastMessage(), QString("Remove the address from this label?"));
    QVERIFY(!marked(3));
    QCOMPARE(static_cast<int>(cellTable[3].lineCount), 0);
    QVERIFY(IsWindow(sheet) && !IsWindowEnabled(main));

    QString pdf = profile.path("multiple.pdf");
    answerPrint(pdf);
    click(GetDlgItem(sheet, IDC_SHEET_PRINT));
    QVERIFY(!IsWindow(sheet));
    QVERIFY(IsWindowEnabled(main));
    int aveW = 0, lineH = 0;
    printerMetrics(aveW, lineH);
    QVector<PdfWord> words = wordsOf(pdf);
    QCOMPARE(find(words, "Bob").size() + find(words, "Pine").size(), 0);
    QVector<PdfWord> ann = find(words, "Ann"), cid = find(words, "Cid"), peru = find(words, "Peru");
    QVERIFY2(ann.size() == 1 && cid.size() == 1 && peru.size() == 1, qPrintable(describe(words)));
    QVERIFY(standsAt(ann[0], originX(0) + aveW, originY(0) + lineH));
    QVERIFY(standsAt(cid[0], originX(8) + aveW, originY(8) + lineH));
    QVERIFY(standsAt(peru[0], originX(8) + aveW, originY(8) + 3 * lineH));
    // One serial number per printed label, in table order.
    QVector<PdfWord> s12 = find(words, "QuillSW12"), s13 = find(words, "QuillSW13");
    QVERIFY(s12.size() == 1 && s13.size() == 1);
    QVERIFY(near(s12[0].yMin, originY(0), 1.5) && near(s13[0].yMin, originY(8), 1.5));
    QCOMPARE(find(words, "QuillSW14").size(), 0);
}

void TestSheet::replicateFillsEverySheetLabel() {
    multiLabelMode = 1;
    replicateMode = 1;
    HWND sheet = openSheet(main);
    QString pdf = profile.path("replicate.pdf");
    answerEditor({"Dee", "Birch"});
    answerPrint(pdf);
    clickCell(2);
    QVERIFY(!IsWindow(sheet));
    QCOMPARE(static_cast<int>(replicateMode), 0);
    QCOMPARE(static_cast<int>(serialNext), 22);
    int aveW = 0, lineH = 0;
    printerMetrics(aveW, lineH);
    QVector<PdfWord> words = wordsOf(pdf);
    QVector<PdfWord> dee = find(words, "Dee");
    QCOMPARE(dee.size(), 10);
    for (int k = 0; k < 10; ++k) {
        bool found = false;
        for (const PdfWord& w : dee)
            found = found || standsAt(w, originX(k) + aveW, originY(k) + lineH);
        QVERIFY2(found, qPrintable(QString("label %1: %2").arg(k).arg(describe(dee))));
        QVector<PdfWord> serial = find(words, QString("QuillSW%1").arg(12 + k));
        QCOMPARE(serial.size(), 1);
        QVERIFY(near(serial[0].yMin, originY(k), 1.5));
        QVERIFY(near(serial[0].xMax, originX(k) + 1200 - aveW, 1.0));
    }
}

void TestSheet::clickWithoutAddress_data() {
    QTest::addColumn<int>("multi");
    QTest::addColumn<int>("replicate");
    QTest::addColumn<int>("fileOpen");
    QTest::newRow("Single, editor cancelled") << 0 << 0 << 0;
    QTest::newRow("Multiple, editor cancelled") << 1 << 0 << 0;
    QTest::newRow("Replicate, editor cancelled") << 1 << 1 << 0;
    QTest::newRow("Single, address file open") << 0 << 0 << 1;
}

// The cell is marked, Single records the cell and Single and Replicate close the sheet; nothing
// prints, and no entry gains lines to print.
void TestSheet::clickWithoutAddress() {
    QFETCH(int, multi);
    QFETCH(int, replicate);
    QFETCH(int, fileOpen);
    multiLabelMode = static_cast<int16_t>(multi);
    replicateMode = static_cast<int16_t>(replicate);
    addressFileOpen = static_cast<int16_t>(fileOpen);
    // An address formatted earlier in the run stays in the line buffers.
    lastLineCount = 2;
    std::strcpy(addressLines[0], "Old");
    std::strcpy(addressLines[1], "Lines");
    HWND sheet = openSheet(main);
    if (!fileOpen) answerEditor({"Typed", "but cancelled"}, false);
    clickCell(7);
    QCOMPARE(shownCount(SeamKind::Dialog, "ADDR_DE"), fileOpen ? 0 : 1);
    QCOMPARE(shownCount(SeamKind::PrintDialog), 0);
    for (int k = 0; k < 10; ++k)
        QCOMPARE(static_cast<int>(cellTable[k].lineCount), 0);
    QCOMPARE(QString(addressLines[0]), QString("Old"));
    QCOMPARE(static_cast<int>(replicateMode), 0);
    if (multi == 0) QCOMPARE(static_cast<int>(singleCellIndex), 7);
    // With an address file open, the Single click chose the first free label of the next print.
    QCOMPARE(static_cast<int>(startLabelIndex), multi == 0 && fileOpen ? 7 : 0);
    startLabelIndex = 0;
    if (multi == 1 && replicate == 0) {
        QVERIFY(IsWindow(sheet));
        QVERIFY(marked(7)); // the cross alone
        SendMessage(sheet, WM_CLOSE, 0, 0);
    }
    QVERIFY(!IsWindow(sheet));
    QVERIFY(IsWindowEnabled(main));
}

// A Single print cancelled in the Print dialog leaves the address in its cell: the next sheet
// shows it, a click takes it off, and Print prints only what the sheet shows.
void TestSheet::linesLeftFromAnEarlierSheetShowAndPrint() {
    multiLabelMode = 0;
    HWND sheet = openSheet(main);
    answerEditor(kSmith);
    SeamAnswer cancel;
    cancel.kind = SeamKind::PrintDialog;
    cancel.result = 0;
    SeamQueue(cancel);
    clickCell(4);
    QVERIFY(!IsWindow(sheet));
    QCOMPARE(static_cast<int>(cellTable[4].lineCount), 3);
    // The Single click leaves singleCellIndex at 4; button 502 of a Multiple sheet prints all
    // the same.
    QCOMPARE(static_cast<int>(singleCellIndex), 4);

    multiLabelMode = 1;
    sheet = openSheet(main);
    QVERIFY(marked(4));
    for (int k = 0; k < 10; ++k)
        if (k != 4) QVERIFY(!marked(k));
    answerEditor({"Eve"});
    clickCell(1);
    QString pdf = profile.path("kept.pdf");
    answerPrint(pdf);
    click(GetDlgItem(sheet, IDC_SHEET_PRINT));
    QVector<PdfWord> words = wordsOf(pdf);
    QCOMPARE(find(words, "Smith").size(), 1);
    QCOMPARE(find(words, "Eve").size(), 1);

    // Taken off by a click, it is not printed.
    multiLabelMode = 0;
    sheet = openSheet(main);
    answerEditor({"Fay"});
    SeamQueue(cancel);
    clickCell(6);
    multiLabelMode = 1;
    sheet = openSheet(main);
    QVERIFY(marked(6));
    answerQuestion(IDYES);
    clickCell(6);
    QVERIFY(!marked(6));
    pdf = profile.path("taken-off.pdf");
    answerPrint(pdf);
    click(GetDlgItem(sheet, IDC_SHEET_PRINT));
    QCOMPARE(find(wordsOf(pdf), "Fay").size(), 0);
}

// A Replicate click whose print was cancelled leaves lines in every cell; the next Single sheet
// starts empty, so its click opens the editor and prints that one address.
void TestSheet::singleAndReplicateSheetsStartWithoutLeftovers() {
    SeamAnswer cancel;
    cancel.kind = SeamKind::PrintDialog;
    cancel.result = 0;
    replicateMode = 1;
    multiLabelMode = 1;
    openSheet(main);
    answerEditor(kSmith);
    SeamQueue(cancel);
    clickCell(0);
    for (int k = 0; k < 10; ++k)
        QCOMPARE(static_cast<int>(cellTable[k].lineCount), 3);

    for (int replicate : {0, 1}) {
        replicateMode = static_cast<int16_t>(replicate);
        multiLabelMode = static_cast<int16_t>(replicate);
        HWND sheet = openSheet(main);
        for (int k = 0; k < 10; ++k) {
            QVERIFY(!marked(k));
            QCOMPARE(static_cast<int>(cellTable[k].lineCount), 0);
        }
        int editors = shownCount(SeamKind::Dialog, "ADDR_DE");
        answerEditor({replicate ? "Rex" : "Eve"});
        QString pdf = profile.path(replicate ? "replicate.pdf" : "single.pdf");
        answerPrint(pdf);
        clickCell(2);
        QVERIFY(!IsWindow(sheet));
        QCOMPARE(shownCount(SeamKind::Dialog, "ADDR_DE"), editors + 1);
        QVector<PdfWord> words = wordsOf(pdf);
        QCOMPARE(find(words, replicate ? "Rex" : "Eve").size(), replicate ? 10 : 1);
        QCOMPARE(find(words, "Smith").size(), 0);
    }
}

// While the Address Editor is open, the sheet's Print and Fonts... buttons take no clicks: the
// editor holds the input of the whole program.
void TestSheet::theEditorHoldsTheSheetsButtons() {
    multiLabelMode = 1;
    replicateMode = 0;
    HWND sheet = openSheet(main);
    QWidget* frame = sheet->frame.data();
    QVERIFY(frame && frame->windowHandle());
    SeamAnswer a;
    a.kind = SeamKind::Dialog;
    a.onDialog = [&](HWND dlg) {
        ShowWindow(dlg, SW_SHOWNORMAL);
        // A user clicks Print, then Fonts..., as they stand in the sheet's window.
        for (int id : {IDC_SHEET_PRINT, IDC_SHEET_FONTS}) {
            QWidget* b = GetDlgItem(sheet, id)->frame.data();
            QPoint at = b->mapTo(frame, b->rect().center());
            QTest::mouseClick(frame->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        }
        QTest::mouseClick(GetDlgItem(dlg, IDCANCEL)->frame.data(), Qt::LeftButton);
    };
    SeamQueue(a);
    clickCell(0);
    QCOMPARE(shownCount(SeamKind::Dialog, "ADDR_DE"), 1);
    QCOMPARE(shownCount(SeamKind::PrintDialog), 0);
    QCOMPARE(shownCount(SeamKind::FontDialog), 0);
    // Once the editor has gone, the same click on Fonts... opens the Font dialog.
    QWidget* fonts = GetDlgItem(sheet, IDC_SHEET_FONTS)->frame.data();
    QTest::mouseClick(frame->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      fonts->mapTo(frame, fonts->rect().center()));
    runQueuedMessages();
    QCOMPARE(shownCount(SeamKind::FontDialog), 1);
    SendMessage(sheet, WM_CLOSE, 0, 0);
}

void TestSheet::escClosesTheSheet() {
    multiLabelMode = 1;
    replicateMode = 0;
    HWND sheet = openSheet(main);
    QVERIFY(!IsWindowEnabled(main));
    // After a click on one of its buttons, too.
    QTest::mouseClick(GetDlgItem(sheet, IDC_SHEET_FONTS)->frame.data(), Qt::LeftButton);
    runQueuedMessages();
    QTest::keyClick(sheet->frame->windowHandle(), Qt::Key_Escape);
    runQueuedMessages();
    QVERIFY(!IsWindow(sheet));
    QVERIFY(IsWindowEnabled(main));
}

// While the editor of one click is open, a click on another cell and a Close of the sheet
// (its system menu) wait: no second editor, no cell destroyed under the open editor.
void TestSheet::sheetWaitsForAClickInProgress() {
    multiLabelMode = 1;
    HWND sheet = openSheet(main);
    SeamAnswer a;
    a.kind = SeamKind::Dialog;
    a.result = 0;
    a.onDialog = [&](HWND dlg) {
        ShowWindow(dlg, SW_SHOWNORMAL);
        clickCell(1);
        PostMessage(sheet, WM_SYSCOMMAND, SC_CLOSE, 0);
        runQueuedMessages();
        QVERIFY(IsWindow(dlg) && IsWindow(sheet) && IsWindow(cellTable[0].window));
        QCOMPARE(shownCount(SeamKind::Dialog, "ADDR_DE"), 1);
        typeFields(dlg, {"Hal"});
        QTest::mouseClick(GetDlgItem(dlg, IDOK)->frame.data(), Qt::LeftButton);
    };
    SeamQueue(a);
    clickCell(0);
    QCOMPARE(QString(cellTable[0].lineText[0]), QString("Hal"));
    QCOMPARE(static_cast<int>(cellTable[1].lineCount), 0);
    QVERIFY2(!IsWindow(sheet), "the close asked for during the click comes after it");
    QVERIFY(IsWindowEnabled(main));
}

void TestSheet::maxLineCountOnlyGrows() {
    multiLabelMode = 1;
    maxLineCount = 0;
    HWND sheet = openSheet(main);
    answerEditor(
        {"A", "B", "C", "D", "", "F", "", "G"}); // attention, name, two streets, city line, country
    clickCell(0);
    QCOMPARE(static_cast<int>(lastLineCount), 6);
    QCOMPARE(static_cast<int>(maxLineCount), 6);
    answerEditor({"A", "B"});
    clickCell(1);
    QCOMPARE(static_cast<int>(lastLineCount), 2);
    QCOMPARE(static_cast<int>(maxLineCount), 6);
    QCOMPARE(static_cast<int>(cellTable[0].lineCount), 6);
    QCOMPARE(QString(cellTable[0].lineText[0]), QString("Attn: G"));
    QCOMPARE(QString(cellTable[0].lineText[4]), QString("D,  "));
    SendMessage(sheet, WM_CLOSE, 0, 0);
}

// Such a layout never becomes current through the program; should one be set all the same,
// the sheet walks no entry past the table.
void TestSheet::layoutBeyondTheCellTable() {
    applyExampleLayout(20, 10); // 200 cells
    multiLabelMode = 1;
    replicateMode = 1;
    HWND sheet = openSheet(main);
    int cells = 0;
    for (HWND c : sheet->children)
        cells += c->className == "LabelWin";
    QCOMPARE(cells, CELL_TABLE_SIZE);
    answerEditor({"Gus"});
    SeamAnswer cancel;
    cancel.kind = SeamKind::PrintDialog;
    cancel.result = 0;
    SeamQueue(cancel);
    clickCell(CELL_TABLE_SIZE - 1);
    QVERIFY(!IsWindow(sheet));
    for (int k = 0; k < CELL_TABLE_SIZE; ++k)
        QCOMPARE(QString(cellTable[k].lineText[0]), QString("Gus"));
    // A cell count gone negative lays out no cell at all.
    currentLayout.cellCount = -4;
    multiLabelMode = 0;
    replicateMode = 0;
    sheet = openSheet(main);
    QVERIFY(sheet->children.empty());
    SendMessage(sheet, WM_CLOSE, 0, 0);
    QVERIFY(IsWindowEnabled(main));
}

// Outline, lines one character height down and a line pitch apart, and the cross: 4 pixels
// wide up to 3 columns, 1 pixel beyond.
void TestSheet::paintingOfMarkedCells() {
    HDC info = CreateCompatibleDC(nullptr);
    TEXTMETRIC tm{};
    GetTextMetrics(info, &tm);
    DeleteDC(info);
    int runs[2];
    for (int wide = 0; wide < 2; ++wide) {
        // A sheet closed unprinted keeps its lines; start each sheet from an empty table.
        releaseAllCellLines();
        for (LabelCell& c : cellTable)
            c.lineCount = 0;
        applyExampleLayout(5, wide ? 4 : 3);
        // Labels narrow enough for four across Letter paper, so the screen font fits them.
        currentLayout.width = "1.75";
        multiLabelMode = 1;
        HWND sheet = openSheet(main);
        answerEditor({"MMMM", "MMMM"});
        clickCell(0);
        QImage img = widgetOf(cellTable[0].window)->grab().toImage();
        img.save(screenshotPath(wide ? "cell_4_columns.png" : "cell_3_columns.png"));
        int w = img.width(), h = img.height();
        QVERIFY(isDark(img.pixel(1, h / 2)) && isDark(img.pixel(w / 2, 1)));
        QVERIFY(!isDark(img.pixel(0, h / 2)) || !isDark(img.pixel(2, h / 2)));
        QVERIFY(isRed(img.pixel(w / 2, h / 2)));
        runs[wide] = redRun(img, h - 12, 0);
        if (!wide) {
            // The text: dark pixels between the frame and the cross, none above the first
            // line's top, which stands one character height down (the focus frame's dots
            // stand at 3 pixels from the edge).
            int first = -1, last = -1;
            for (int y = 5; y < h - 5; ++y)
                for (int x = 2 * tm.tmAveCharWidth; x < w - 8; ++x)
                    if (isDark(img.pixel(x, y))) {
                        if (first < 0) first = y;
                        last = y;
                    }
            QVERIFY2(first >= tm.tmHeight && first < 2 * tm.tmHeight,
                     qPrintable(QString("first %1, height %2").arg(first).arg(tm.tmHeight)));
            QVERIFY2(last >= 2 * tm.tmHeight + tm.tmExternalLeading,
                     qPrintable(QString("last %1").arg(last)));
            // An empty cell shows the outline on white only.
            QImage empty = widgetOf(cellTable[1].window)->grab().toImage();
            QVERIFY(!isRed(empty.pixel(empty.width() / 2, empty.height() / 2)));
            QCOMPARE(empty.pixel(empty.width() / 2, empty.height() / 2), qRgb(255, 255, 255));
        }
        SendMessage(sheet, WM_CLOSE, 0, 0);
    }
    QVERIFY2(runs[0] >= 4 && runs[1] >= 1 && runs[1] <= 2,
             qPrintable(QString("%1 %2").arg(runs[0]).arg(runs[1])));
}

void TestSheet::screenshots() {
    multiLabelMode = 1;
    HWND sheet = openSheet(main);
    QString editorPng = screenshotPath("address_editor.png");
    SeamAnswer a;
    a.kind = SeamKind::Dialog;
    a.onDialog = [&](HWND dlg) {
        ShowWindow(dlg, SW_SHOWNORMAL);
        typeFields(dlg,
                   {"J. Smith", "Main Street 1", "", "Springfield", "IL", "USA", "12345", "Sales"});
        QVERIFY(dlg->frame->grab().save(editorPng));
        QTest::mouseClick(GetDlgItem(dlg, IDOK)->frame.data(), Qt::LeftButton);
    };
    SeamQueue(a);
    clickCell(0);
    QCOMPARE(static_cast<int>(cellTable[0].lineCount), 5);
    answerEditor({"Ann Lee", "12 Oak Road", "", "Leeds", "", "UK", "LS1 4AP"});
    clickCell(3);
    answerEditor({}, false); // cancelled: the cross alone
    clickCell(6);
    QString sheetPng = screenshotPath("sheet_multiple.png");
    QImage img = sheet->frame->grab().toImage();
    QVERIFY(img.save(sheetPng));
    QImage editor(editorPng);
    QVERIFY(!editor.isNull() && editor.width() > 200);
    // The grey sheet background shows between the cells.
    QCOMPARE(img.pixel(5, 5), qRgb(191, 191, 191));
    qInfo("screenshots: %s %s", qPrintable(sheetPng), qPrintable(editorPng));
    SendMessage(sheet, WM_CLOSE, 0, 0);
}

void TestSheet::keysMoveTheFocusAndActAsClicks() {
    multiLabelMode = 1;
    HWND sheet = openSheet(main);
    QCOMPARE(focusedCell(), 0);
    // Row order on a sheet of two columns: Down twice is label 5 (index 4).
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int to;
    } moves[] = {{Qt::Key_Down, Qt::NoModifier, 2},       {Qt::Key_Down, Qt::NoModifier, 4},
                 {Qt::Key_Left, Qt::NoModifier, 4},       {Qt::Key_Right, Qt::NoModifier, 5},
                 {Qt::Key_Right, Qt::NoModifier, 5},      {Qt::Key_Tab, Qt::NoModifier, 6},
                 {Qt::Key_Backtab, Qt::ShiftModifier, 5}, {Qt::Key_Up, Qt::NoModifier, 3},
                 {Qt::Key_End, Qt::NoModifier, 9},        {Qt::Key_Tab, Qt::NoModifier, 0},
                 {Qt::Key_Backtab, Qt::ShiftModifier, 9}, {Qt::Key_Home, Qt::NoModifier, 0},
                 {Qt::Key_Up, Qt::NoModifier, 0},         {Qt::Key_Down, Qt::NoModifier, 2},
                 {Qt::Key_Down, Qt::NoModifier, 4}};
    for (const auto& m : moves) {
        press(m.key, m.mods);
        QCOMPARE(focusedCell(), m.to);
    }
    // The label with the focus has a dotted frame inside its outline; the others do not.
    auto dotsAt = [](int k) {
        QImage img = cellTable[k].window->client->grab().toImage();
        int dark = 0;
        for (int y = 8; y < img.height() - 8; ++y)
            dark += isDark(img.pixel(3, y)) ? 1 : 0;
        return dark;
    };
    QVERIFY(dotsAt(4) > 5);
    QCOMPARE(dotsAt(5), 0);

    // The editor has nothing to offer yet; Enter on label 5 opens it as a click does.
    bool offered = true;
    SeamAnswer a;
    a.kind = SeamKind::Dialog;
    a.onDialog = [&offered](HWND dlg) {
        offered = IsWindowEnabled(GetDlgItem(dlg, IDC_ADDR_SAME_AS_LAST));
        typeFields(dlg, kSmith);
        QTest::mouseClick(GetDlgItem(dlg, IDOK)->frame.data(), Qt::LeftButton);
    };
    SeamQueue(a);
    press(Qt::Key_Return);
    QVERIFY(!offered);
    QVERIFY(marked(4));
    QCOMPARE(QString(cellTable[4].lineText[0]), QString("Smith"));
    QCOMPARE(focusedCell(), 4);
    // Space on label 6 and Same as last: the same address without typing it again.
    press(Qt::Key_Right);
    a.onDialog = [&offered](HWND dlg) {
        offered = IsWindowEnabled(GetDlgItem(dlg, IDC_ADDR_SAME_AS_LAST));
        QTest::mouseClick(GetDlgItem(dlg, IDC_ADDR_SAME_AS_LAST)->frame.data(), Qt::LeftButton);
        runQueuedMessages();
        QTest::mouseClick(GetDlgItem(dlg, IDOK)->frame.data(), Qt::LeftButton);
    };
    SeamQueue(a);
    press(Qt::Key_Space);
    QVERIFY(offered);
    QCOMPARE(static_cast<int>(cellTable[5].lineCount), static_cast<int>(cellTable[4].lineCount));
    for (int j = 0; j < cellTable[4].lineCount; ++j)
        QCOMPARE(QString(cellTable[5].lineText[j]), QString(cellTable[4].lineText[j]));
    // Enter on a filled label asks before its address goes; Esc closes the sheet.
    answerQuestion(IDNO);
    press(Qt::Key_Return);
    QVERIFY(marked(5) && cellTable[5].lineCount > 0);
    press(Qt::Key_Escape);
    QVERIFY(!IsWindow(sheet));
}

void TestSheet::nothingToPrintSaysSo_data() {
    QTest::addColumn<int>("fileOpen");
    QTest::addColumn<int>("marks"); // labels clicked before Print (no address with a file open)
    QTest::newRow("no label chosen") << 0 << 0;
    QTest::newRow("a file open, labels marked") << 1 << 2;
}

void TestSheet::nothingToPrintSaysSo() {
    QFETCH(int, fileOpen);
    QFETCH(int, marks);
    multiLabelMode = 1;
    addressFileOpen = static_cast<int16_t>(fileOpen);
    HWND sheet = openSheet(main);
    for (int k = 0; k < marks; ++k)
        clickCell(k);
    click(GetDlgItem(sheet, IDC_SHEET_PRINT));
    QCOMPARE(lastMessage(), QString("No labels to print"));
    QCOMPARE(shownCount(SeamKind::PrintDialog), 0);
    QCOMPARE(shownCount(SeamKind::SaveFileDialog), 0);
    QVERIFY(QDir(profile.path("")).entryList({"*.pdf"}).isEmpty());
    // The sheet stays, so that labels can still be filled.
    QVERIFY(IsWindow(sheet));
    addressFileOpen = 0;
    SendMessage(sheet, WM_CLOSE, 0, 0);
}

void TestSheet::labelsKeepTheirProportions_data() {
    QTest::addColumn<int>("multi");
    QTest::addColumn<int>("replicate");
    QTest::newRow("Single") << 0 << 0;
    QTest::newRow("Replicate") << 1 << 1;
    QTest::newRow("Multiple") << 1 << 0;
}

void TestSheet::labelsKeepTheirProportions() {
    QFETCH(int, multi);
    QFETCH(int, replicate);
    // 21 labels of 63.5 x 38.1 mm on A4 (the inches as a sheet's figures give them).
    applyExampleLayout(7, 3);
    currentLayout.width = "2.5";
    currentLayout.height = "1.5";
    currentLayout.topMargin = ".5965";
    currentLayout.leftMargin = ".2835";
    currentLayout.columnGap = ".0984";
    multiLabelMode = static_cast<int16_t>(multi);
    replicateMode = static_cast<int16_t>(replicate);
    HWND sheet = openSheet(main, 612, 728);
    QSize cell = cellTable[0].window->frame->size();
    // 1.67 : 1 within a pixel, and every label inside the client area.
    QVERIFY2(std::abs(cell.width() - cell.height() * 2.5 / 1.5) <= 1.0,
             qPrintable(QString("%1 x %2").arg(cell.width()).arg(cell.height())));
    for (int k = 0; k < 21; ++k) {
        QRect g = cellTable[k].window->frame->geometry();
        QVERIFY(g.left() >= 0 && g.right() < 612 && g.bottom() < 728);
        QCOMPARE(g.size(), cell);
    }
    if (multi && !replicate) {
        QRect last = cellTable[20].window->frame->geometry();
        QVERIFY(GetDlgItem(sheet, IDC_SHEET_PRINT)->frame->geometry().top() > last.bottom());
    }
    SendMessage(sheet, WM_CLOSE, 0, 0);
}

void TestSheet::pushButtonsHaveTheirOwnMnemonics() {
    // Every push button of the sheet and of the dialogs it opens has an Alt key of its own.
    auto check = [](const QString& window, const QStringList& texts) {
        QSet<QChar> seen;
        for (const QString& t : texts) {
            int at = t.indexOf('&');
            QVERIFY2(at >= 0 && at + 1 < t.size(), qPrintable(window + ": " + t));
            QChar key = t[at + 1].toLower();
            QVERIFY2(!seen.contains(key), qPrintable(window + ": " + t + " clashes"));
            seen.insert(key);
        }
    };
    for (const char* name : {"LABEL_DEF", "ADDR_DE"}) {
        const DLGTEMPLATEDEF* t = FindDialogTemplate(name);
        QVERIFY(t);
        QStringList texts;
        for (int i = 0; i < t->itemCount; ++i)
            if (QString(t->items[i].className).compare("BUTTON", Qt::CaseInsensitive) == 0 &&
                (t->items[i].style & 0x0F) <= BS_DEFPUSHBUTTON)
                texts << QString::fromUtf8(t->items[i].text);
        QVERIFY(texts.size() >= 2);
        check(name, texts);
    }
    multiLabelMode = 1;
    HWND sheet = openSheet(main);
    QStringList texts;
    for (int id : {IDC_SHEET_PRINT, IDC_SHEET_CLOSE, IDC_SHEET_FONTS}) {
        char text[32];
        GetWindowText(GetDlgItem(sheet, id), text, sizeof text);
        texts << text;
    }
    check("sheet", texts);
    SendMessage(sheet, WM_CLOSE, 0, 0);
    // The serial number settings: Tab follows the fields as they stand, top to bottom.
    const DLGTEMPLATEDEF* serial = FindDialogTemplate("SERIALNUMSET");
    QVERIFY(serial);
    int lastY = -1;
    for (int i = 0; i < serial->itemCount; ++i) {
        const DLGITEMDEF& d = serial->items[i];
        if (!(d.style & WS_TABSTOP)) continue;
        QVERIFY2(d.y >= lastY, d.text);
        lastY = d.y;
    }
}

QTEST_MAIN(TestSheet)
#include "test_sheet.moc"
