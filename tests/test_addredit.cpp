// The address editor ADDR_DE on screen: its template, the required-field check with its one
// message, the capacity cuts of the fields, OK and Cancel, and the fields empty at every opening.
#include "support/sheet_fixture.h"

#include <QtTest>

using namespace sheettest;

namespace {

// A modeless editor to act on directly.
HWND openEditor() {
    // CreateDialog returns without a modal loop, so a test can fill the fields and call
    // readAddressFields itself. The caller destroys the window.
    HWND dlg = CreateDialog(appInstance, "ADDR_DE", nullptr,
                            reinterpret_cast<DLGPROC_T>(ADDRENTERMSGPROC));
    if (dlg) ShowWindow(dlg, SW_SHOWNORMAL);
    return dlg;
}

// Each box logged by the seam as "caption: text", in the order shown. Profile::prepare resets the
// seam, so a test's own boxes are what it counts.
std::vector<std::string> messageBoxes() {
    std::vector<std::string> out;
    for (const SeamShown& s : SeamLog())
        if (s.kind == SeamKind::MessageBox) out.push_back(s.caption + ": " + s.text);
    return out;
}

} // namespace

// Tests of the address editor in two ways: modeless through openEditor, to call readAddressFields
// directly, and modal through DialogBox, with a queued SeamAnswer whose script plays the user.
// Each test calls profile.prepare itself, since the FE line has to be in the profile before the
// settings are loaded.
class TestAddrEdit : public QObject {
    Q_OBJECT
    Profile profile;

  private slots:
    // QtTest calls this after every test function and data row, failed ones included, so the seam
    // is off and reset however the test ended.
    void cleanup() {
        SeamEnable(false);
        SeamReset();
    }

    void templateAsDesigned();
    void requiredFields_data();
    void requiredFields();
    void requiredCheckKeepsTheDialogOpen();
    void capacityCuts_data();
    void capacityCuts();
    void okCancelAndEmptyAtEveryOpening();
};

// Checks the stored template in dialog units first, then the controls of a live dialog in pixels.
void TestAddrEdit::templateAsDesigned() {
    profile.prepare();
    const DLGTEMPLATEDEF* t = FindDialogTemplate("ADDR_DE");
    QVERIFY(t);
    QCOMPARE(QString(t->caption), QString("Mardex Address Editor"));
    QCOMPARE(QList<int>({t->x, t->y, t->cx, t->cy}), QList<int>({59, 14, 194, 176}));
    QCOMPARE(t->pointSize, 8);
    QCOMPARE(QString(t->faceName), QString("Helv"));
    QVERIFY(t->style & DS_SYSMODAL);
    HWND dlg = openEditor();
    QVERIFY(dlg);
    // Labels to the left of their fields, from top to bottom in field order; the country field
    // stands above the postal code although its label's id comes after.
    struct Row {
        int label;
        const char* text;
        int edit;
        int y;
    } rows[] = {{101, "Name:", 109, 8},
                {102, "Address 1:", 110, 24},
                {103, "Address 2:", 111, 40},
                {104, "City:", 112, 56},
                {105, "State/Province:", 113, 72},
                {107, "Country:", 114, 88},
                {106, "Postal Code:", 115, 104},
                {108, "Attention:", 116, 120}};
    for (const Row& r : rows) {
        char text[32];
        GetDlgItemText(dlg, r.label, text, sizeof text);
        QCOMPARE(QString(text), QString(r.text));
        // The fields share x 73, width 99 and height 12. A RECT holds edges, so Name is 73, 8,
        // 172, 20 in dialog units before MapDialogRect turns it into pixels.
        RECT want{73, r.y, 73 + 99, r.y + 12};
        MapDialogRect(dlg, &want);
        HWND edit = GetDlgItem(dlg, r.edit);
        QVERIFY(edit);
        QCOMPARE(edit->frame->geometry(),
                 QRect(want.left, want.top, want.right - want.left, want.bottom - want.top));
        // QRect::right() is the last column inside the rectangle, so a label may touch its field
        // but not overlap it.
        QVERIFY(GetDlgItem(dlg, r.label)->frame->geometry().right() <
                edit->frame->geometry().left());
    }
    char ok[16], cancel[16];
    GetDlgItemText(dlg, IDOK, ok, sizeof ok);
    GetDlgItemText(dlg, IDCANCEL, cancel, sizeof cancel);
    QCOMPARE(QString(ok) + "|" + cancel, QString("&OK|&Cancel"));
    // The dialog procedure leaves the focus where it is: it answers 0 to WM_INITDIALOG.
    QCOMPARE(static_cast<int>(ADDRENTERMSGPROC(dlg, WM_INITDIALOG, 0, 0)), 0);
    DestroyWindow(dlg);
}

// Each row pairs the letters of FE with the eight field texts. The first eight letters follow the
// field order from name to attention, and a lower-case f makes that field required.
void TestAddrEdit::requiredFields_data() {
    QTest::addColumn<QByteArray>("fe");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("message"); // empty: the check passes
    QStringList none(8);
    QTest::newRow("nothing required, all empty") << QByteArray("nnnnnnnnnn;") << none << "";
    // Two required fields are empty, yet one message is expected: the check stops at the first one
    // missing.
    QTest::newRow("name and postal code, both empty")
        << QByteArray("fnnnnnfnnn") << none << "Name not entered";
    // With the name given, the same letters let the check go on to the seventh field.
    QTest::newRow("postal code after a name")
        << QByteArray("fnnnnnfnnn") << QStringList{"Ann", "", "", "", "", "", "", ""}
        << "Postal code not entered";
    QTest::newRow("street") << QByteArray("nfnnnnnnnn") << none << "Street not entered";
    QTest::newRow("second street") << QByteArray("nnfnnnnnnn") << none << "Street not entered";
    QTest::newRow("city") << QByteArray("nnnfnnnnnn") << none << "City not entered";
    QTest::newRow("state") << QByteArray("nnnnfnnnnn") << none << "State not entered";
    QTest::newRow("country reads as street")
        << QByteArray("nnnnnfnnnn") << none << "Street not entered";
    QTest::newRow("attention reads as postal code")
        << QByteArray("nnnnnnnfnn") << none << "Postal code not entered";
    // FE has ten letters for eight fields; with all eight filled, an f in the last two places
    // raises no message.
    QTest::newRow("all required, all given")
        << QByteArray("ffffffffff") << QStringList{"a", "b", "c", "d", "e", "f", "g", "h"} << "";
    QTest::newRow("upper-case F requires nothing") << QByteArray("FFFFFFFFFF") << none << "";
}

void TestAddrEdit::requiredFields() {
    QFETCH(QByteArray, fe);
    QFETCH(QStringList, fields);
    QFETCH(QString, message);
    profile.prepare("FE=" + fe + "\n");
    HWND dlg = openEditor();
    Fields f;
    for (const QString& s : fields)
        f.push_back(s.toStdString());
    typeFields(dlg, f);
    // Called directly instead of through OK, so the return value can be checked and the dialog
    // stays open until DestroyWindow.
    bool passed = readAddressFields(dlg);
    QCOMPARE(passed, message.isEmpty());
    std::vector<std::string> boxes = messageBoxes();
    if (message.isEmpty()) {
        QVERIFY(boxes.empty());
    } else {
        QCOMPARE(boxes.size(), size_t(1));
        QCOMPARE(QString::fromStdString(boxes[0]), "Required Field Error: " + message);
        // The message box has to be the last thing the seam logged, as its style is read from the
        // end of the log.
        QCOMPARE(SeamLog().back().style, static_cast<UINT>(MB_OK | MB_ICONSTOP));
    }
    DestroyWindow(dlg);
}

// Through a real OK click: the message, the dialog still open with the user's texts, then OK
// again once the field is filled.
void TestAddrEdit::requiredCheckKeepsTheDialogOpen() {
    profile.prepare("FE=fnnnnnnnnn\n");
    int result = -2;
    SeamAnswer a;
    a.kind = SeamKind::Dialog;
    // The answer's own result is 0, so the 1 expected from DialogBox has to come from the OK
    // click.
    a.result = 0;
    a.onDialog = [&](HWND dlg) {
        ShowWindow(dlg, SW_SHOWNORMAL);
        typeFields(dlg, {"", "Elm"});
        QTest::mouseClick(GetDlgItem(dlg, IDOK)->frame.data(), Qt::LeftButton);
        // Lets everything the click caused run before the checks below look at the dialog and the
        // log.
        runQueuedMessages();
        QVERIFY(IsWindow(dlg) && !dlg->dialogEnded);
        QCOMPARE(messageBoxes().size(), size_t(1));
        char street[80];
        GetDlgItemText(dlg, IDC_ADDR_ADDRESS1, street, sizeof street);
        QCOMPARE(QString(street), QString("Elm"));
        SetDlgItemText(dlg, IDC_ADDR_NAME, "Ann");
        QTest::mouseClick(GetDlgItem(dlg, IDOK)->frame.data(), Qt::LeftButton);
    };
    SeamQueue(a);
    result =
        DialogBox(appInstance, "ADDR_DE", nullptr, reinterpret_cast<DLGPROC_T>(ADDRENTERMSGPROC));
    QCOMPARE(result, 1);
    // Still one message after both clicks: the second OK passed the check without another box.
    QCOMPARE(messageBoxes(), std::vector<std::string>{"Required Field Error: Name not entered"});
    QCOMPARE(QString(addressRecord.name), QString("Ann"));
    // Only name and street were given, and the empty fields add no lines.
    QCOMPARE(formatAddressLines(), 2);
}

// field is the index in template order, as typeFields counts it. The limits count UTF-8 bytes,
// which equal characters in every row but the accented one.
void TestAddrEdit::capacityCuts_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("name of 60 keeps 49") << 0 << QString(60, 'n') << QString(49, 'n');
    QTest::newRow("street of 90 keeps 79") << 1 << QString(90, 's') << QString(79, 's');
    QTest::newRow("second street of 80 keeps 79") << 2 << QString(80, 't') << QString(79, 't');
    QTest::newRow("city of 50 keeps 49") << 3 << QString(50, 'c') << QString(49, 'c');
    QTest::newRow("state of 40 keeps 34") << 4 << QString(40, 'i') << QString(34, 'i');
    QTest::newRow("country of 35 keeps 34") << 5 << QString(35, 'y') << QString(34, 'y');
    QTest::newRow("postal code of 25 keeps 19") << 6 << QString(25, '9') << QString(19, '9');
    QTest::newRow("attention of 49 kept whole") << 7 << QString(49, 'a') << QString(49, 'a');
    // 30 two-byte characters are 60 bytes; 49 bytes would end inside the 25th.
    QTest::newRow("accents cut between characters")
        << 0 << QString(30, QChar(0xE9)) << QString(24, QChar(0xE9));
}

// Types into one field and leaves the other seven empty. The profile has no FE line here, and the
// read must still pass.
void TestAddrEdit::capacityCuts() {
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    profile.prepare();
    HWND dlg = openEditor();
    Fields f(8);
    f[static_cast<size_t>(field)] = typed.toStdString();
    typeFields(dlg, f);
    QVERIFY(readAddressFields(dlg));
    // In the order of the field index, so got[field] is the member filled from the control typed
    // into.
    const char* got[8] = {addressRecord.name,       addressRecord.address1, addressRecord.address2,
                          addressRecord.city,       addressRecord.state,    addressRecord.country,
                          addressRecord.postalCode, addressRecord.attention};
    QCOMPARE(QString::fromUtf8(got[field]), kept);
    // The other members must be empty: the excess of a long text must not spill into a neighbour.
    for (int i = 0; i < 8; ++i)
        if (i != field) QCOMPARE(QString(got[i]), QString());
    DestroyWindow(dlg);
}

void TestAddrEdit::okCancelAndEmptyAtEveryOpening() {
    profile.prepare();
    HWND owner = createRecorderWindow("owner");
    std::vector<std::string> seenAtOpening;
    // One modal run of the editor, returning what DialogBox returns. The answer is queued first
    // because DialogBox runs its script; ok is captured by value, the rest by reference.
    auto script = [&](bool ok) {
        SeamAnswer a;
        a.kind = SeamKind::Dialog;
        a.result = 0;
        a.onDialog = [&, ok](HWND dlg) {
            ShowWindow(dlg, SW_SHOWNORMAL);
            // While the modal dialog is up its owner takes no input; it must be enabled again once
            // DialogBox returns.
            QVERIFY(!IsWindowEnabled(owner));
            std::string all;
            // Relies on the eight field ids being consecutive. The joined text is empty only when
            // every field is.
            for (int id = IDC_ADDR_NAME; id <= IDC_ADDR_ATTENTION; ++id) {
                char t[100];
                GetDlgItemText(dlg, id, t, sizeof t);
                all += t;
            }
            seenAtOpening.push_back(all);
            typeFields(dlg, {"Bea", "Oak"});
            QTest::mouseClick(GetDlgItem(dlg, ok ? IDOK : IDCANCEL)->frame.data(), Qt::LeftButton);
        };
        SeamQueue(a);
        return DialogBox(appInstance, "ADDR_DE", owner,
                         reinterpret_cast<DLGPROC_T>(ADDRENTERMSGPROC));
    };
    // A marker to show whether Cancel touches the line buffers, although the script types Bea and
    // Oak before clicking it.
    std::strcpy(addressLines[0], "Before");
    QCOMPARE(script(false), 0);
    QVERIFY(IsWindowEnabled(owner));
    // Cancel reads nothing: the line buffers keep the last address formatted.
    QCOMPARE(QString(addressLines[0]), QString("Before"));
    QCOMPARE(script(true), 1);
    QCOMPARE(QString(addressRecord.address1), QString("Oak"));
    // A further opening after an accepted address: the fields must be empty even though
    // addressRecord still holds Oak.
    QCOMPARE(script(true), 1);
    // The extra parentheses keep the commas of the list from splitting the macro's arguments.
    QCOMPARE(seenAtOpening, (std::vector<std::string>{"", "", ""}));
    // The system menu's Close is Cancel.
    SeamAnswer esc;
    esc.kind = SeamKind::Dialog;
    // Set to 1 so that the 0 expected below can only come from the close message.
    esc.result = 1;
    // Posted, not sent, so it is handled by the dialog's own loop and not inside the script.
    esc.onDialog = [](HWND dlg) { PostMessage(dlg, WM_CLOSE, 0, 0); };
    SeamQueue(esc);
    QCOMPARE(
        DialogBox(appInstance, "ADDR_DE", owner, reinterpret_cast<DLGPROC_T>(ADDRENTERMSGPROC)), 0);
    DestroyWindow(owner);
}

// Supplies main with the application object the widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source file, not in a header.
QTEST_MAIN(TestAddrEdit)
#include "test_addredit.moc"
