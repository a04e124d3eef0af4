// Print and Printer Setup dialogs on Qt's QPrintDialog, the Font dialog on Qt widgets of our own.
// The printer chosen comes back as DEVMODE and DEVNAMES blocks of our own layout
// (platform/print.h).
#include "platform/commdlg_print.h"

#include "platform/app.h"
#include "platform/commdlg_focus.h"
#include "platform/gdi_internal.h"
#include "platform/print_internal.h"
#include "platform/profile.h"
#include "platform/recorddc.h"
#include "platform/testseam.h"
#include "platform/window_qt.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <strings.h>

namespace {

struct Printer {
    std::string driver, device, port;
};

bool isPdf(const Printer& p) { return strcasecmp(p.driver.c_str(), PDF_PRINTER_DRIVER) == 0; }

// The printer named by a DEVNAMES block.
bool fromDevNames(HGLOBAL block, Printer& p) {
    DWORD size = GlobalSize(block);
    const char* base = static_cast<const char*>(GlobalLock(block));
    if (!base) return false;
    bool ok = size >= sizeof(DEVNAMES);
    WORD off[3] = {};
    if (ok) std::memcpy(off, base, sizeof off);
    for (WORD o : off)
        if (ok && (o >= size || !std::memchr(base + o, 0, size - o))) ok = false;
    if (ok) p = {base + off[0], base + off[1], base + off[2]};
    GlobalUnlock(block);
    return ok;
}

// "device,driver,port" (blanks after the commas skipped).
bool fromEntry(const std::string& entry, Printer& p) {
    size_t a = entry.find(',');
    if (a == std::string::npos) return false;
    size_t b = entry.find(',', a + 1);
    if (b == std::string::npos) return false;
    auto trim = [](std::string s) {
        size_t i = s.find_first_not_of(' ');
        size_t j = s.find_last_not_of(' ');
        return i == std::string::npos ? std::string() : s.substr(i, j - i + 1);
    };
    p = {trim(entry.substr(a + 1, b - a - 1)), trim(entry.substr(0, a)), trim(entry.substr(b + 1))};
    return !p.device.empty() && !p.driver.empty() && !p.port.empty();
}

Printer currentPrinter(const PRINTDLG* pd) {
    Printer p;
    if (pd->hDevNames && fromDevNames(pd->hDevNames, p)) return p;
    char entry[256];
    GetProfileString("windows", "device", "", entry, sizeof entry);
    if (fromEntry(entry, p)) return p;
    return {PDF_PRINTER_DRIVER, PDF_PRINTER_DEVICE, PDF_PRINTER_PORT};
}

// The printer an answer of the automation seam names: "device,driver,port", the PDF printer's
// device name, or a CUPS queue.
bool namedPrinter(const std::string& name, Printer& p) {
    if (fromEntry(name, p)) return true;
    if (strcasecmp(name.c_str(), PDF_PRINTER_DEVICE) == 0) {
        p = {PDF_PRINTER_DRIVER, PDF_PRINTER_DEVICE, PDF_PRINTER_PORT};
        return true;
    }
    p = {CUPS_PRINTER_DRIVER, name, CUPS_PRINTER_PORT};
    return true;
}

DEVMODE startSettings(const PRINTDLG* pd, const Printer& p) {
    DEVMODE dm{};
    if (pd->hDevMode && GlobalSize(pd->hDevMode) >= sizeof(DEVMODE)) {
        if (auto* old = static_cast<const DEVMODE*>(GlobalLock(pd->hDevMode))) {
            dm = *old;
            GlobalUnlock(pd->hDevMode);
        }
    }
    if (std::strncmp(dm.dmDeviceName, p.device.c_str(), CCHDEVICENAME - 1) != 0) {
        // Another printer: its own defaults, keeping only the paper.
        short paper = dm.dmPaperSize, w = dm.dmPaperWidth, l = dm.dmPaperLength;
        dm = DEVMODE{};
        dm.dmPaperSize = paper;
        dm.dmPaperWidth = w;
        dm.dmPaperLength = l;
    }
    std::snprintf(dm.dmDeviceName, sizeof dm.dmDeviceName, "%s", p.device.c_str());
    dm.dmSize = sizeof(DEVMODE);
    dm.dmSpecVersion = 0x0300;
    dm.dmFields |= DM_COPIES;
    // Settings without a paper leave it to the printer: the queue's default, the PDF printer's
    // locale paper.
    if (dm.dmPaperSize || (dm.dmPaperWidth > 0 && dm.dmPaperLength > 0))
        dm.dmFields |= DM_PAPERSIZE;
    if (isPdf(p) && dm.dmPrintQuality <= 0) {
        dm.dmPrintQuality = dm.dmYResolution = 300;
        dm.dmFields |= DM_PRINTQUALITY | DM_YRESOLUTION;
    }
    if (dm.dmCopies <= 0) dm.dmCopies = 1;
    return dm;
}

HGLOBAL blockOf(const DEVMODE& dm) {
    HGLOBAL h = GlobalAlloc(GHND, sizeof(DEVMODE));
    if (auto* p = static_cast<DEVMODE*>(GlobalLock(h))) {
        *p = dm;
        GlobalUnlock(h);
    }
    return h;
}

// Puts the printer chosen into the record, releasing the blocks it held.
BOOL confirm(PRINTDLG* pd, const Printer& p, const DEVMODE& dm, int copies) {
    HGLOBAL mode = blockOf(dm);
    HGLOBAL names = PrintMakeDevNames(p.driver.c_str(), p.device.c_str(), p.port.c_str(), FALSE);
    if (!mode || !names) {
        GlobalFree(mode);
        GlobalFree(names);
        return FALSE;
    }
    if (pd->hDevMode) GlobalFree(pd->hDevMode);
    if (pd->hDevNames) GlobalFree(pd->hDevNames);
    pd->hDevMode = mode;
    pd->hDevNames = names;
    pd->nCopies = static_cast<WORD>(copies < 1 ? 1 : copies > 9999 ? 9999 : copies);
    if (pd->Flags & (PD_RETURNDC | PD_RETURNIC))
        pd->hDC = CreateDC(p.driver.c_str(), p.device.c_str(), p.port.c_str(), &dm);
    return TRUE;
}

QWidget* ownerWidget(HWND owner) {
    if (!owner || !isLiveWindow(owner)) return nullptr;
    if (owner->frame) return owner->frame;
    return owner->client ? owner->client->window() : nullptr;
}

// Runs a Qt dialog modally inside our message loop, so the program's messages keep flowing.
// Its keys go to the message-filter hook as a dialog box's do; while a control other than OK
// and Cancel has the focus, helpId stands for it. shown runs once the dialog is on screen.
int runQtDialog(QDialog& dlg, HWND owner, int helpId, const std::function<void()>& shown = {}) {
    dlg.setWindowModality(Qt::ApplicationModal);
    dlg.open();
    if (shown) shown();
    CommonDialogFocus focus(&dlg, owner, [&dlg, helpId](QWidget* w) {
        int button = buttonBoxId(w, &dlg);
        return button ? button : helpId;
    });
    pushForeignModal(&dlg, MSGF_DIALOGBOX);
    runModalLoop([&] { return !dlg.isVisible(); });
    popForeignModal(&dlg);
    if (dlg.isVisible()) dlg.reject();
    giveKeyboardBack(owner);
    return dlg.result();
}

BOOL runPrintDialog(PRINTDLG* pd, const Printer& start, DEVMODE dm) {
    bool setup = pd->Flags & PD_PRINTSETUP;
    QPrinter printer(QPrinter::HighResolution);
    char file[1024];
    PrintPdfOutputPath(&dm, "PRNCDLG", file, sizeof file);
    if (isPdf(start)) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromUtf8(file));
    } else {
        printer.setPrinterName(QString::fromStdString(start.device));
    }
    QPageSize paper = printPageSize(&dm, QPageSize());
    if (!paper.isValid() && isPdf(start)) paper = printLocalePaper();
    if (paper.isValid()) printer.setPageSize(paper);
    printer.setCopyCount(pd->nCopies > 0 ? pd->nCopies : 1);
    printer.setCollateCopies(pd->Flags & PD_COLLATE);
    QPrintDialog dlg(&printer, ownerWidget(pd->hwndOwner));
    dlg.setOption(QAbstractPrintDialog::PrintToFile, true); // the PDF printer stays in the list
    dlg.setOption(QAbstractPrintDialog::PrintSelection, !(pd->Flags & PD_NOSELECTION));
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, !(pd->Flags & PD_NOPAGENUMS));
    dlg.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dlg.setOption(QAbstractPrintDialog::PrintCollateCopies, !setup);
    if (setup) {
        dlg.setWindowTitle("Print Setup");
        // Printer Setup chooses, it does not print.
        for (QDialogButtonBox* box : dlg.findChildren<QDialogButtonBox*>())
            for (QAbstractButton* b : box->buttons())
                if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) b->setText("OK");
    }
    // Once Qt's dialog is shown: it adds its file entry only then and starts on a queue, so the
    // PDF printer in use is chosen again; and it offers its page range and page set whatever
    // its options say, so without page numbers they are taken away (every page prints).
    auto settle = [&] {
        if (isPdf(start))
            for (QComboBox* box : dlg.findChildren<QComboBox*>("printers"))
                if (box->count() > 0 && box->itemText(box->count() - 1).contains("PDF"))
                    box->setCurrentIndex(box->count() - 1);
        if (pd->Flags & PD_NOPAGENUMS)
            for (QWidget* range : dlg.findChildren<QWidget*>("gbPrintRange"))
                for (const char* name : {"printRange", "from", "label_3", "to", "pagesRadioButton",
                                         "pagesLineEdit", "pageSetLabel", "pageSetCombo"})
                    for (QWidget* w :
                         range->findChildren<QWidget*>(name, Qt::FindDirectChildrenOnly))
                        w->hide();
    };
    // Whether the user chose the output file here: a name typed or browsed to that differs from
    // the one the dialog was opened with.
    const QString offered = QString::fromUtf8(file);
    bool browsedTo = false;
    auto watchFile = [&] {
        settle();
        for (QToolButton* b : dlg.findChildren<QToolButton*>("fileBrowser")) {
            QLineEdit* name = dlg.findChild<QLineEdit*>("filename");
            if (!name) continue;
            auto before = std::make_shared<QString>();
            QObject::connect(b, &QToolButton::pressed, &dlg,
                             [name, before] { *before = name->text(); });
            QObject::connect(b, &QToolButton::clicked, &dlg, [name, before, &browsedTo] {
                if (name->text() != *before) browsedTo = true;
            });
        }
    };
    if (runQtDialog(dlg, pd->hwndOwner, setup ? PRINTDLG_ID_SETUP : PRINTDLG_ID_PRINT, watchFile) !=
        QDialog::Accepted)
        return FALSE;
    pd->Flags &= ~static_cast<DWORD>(PD_PRINTTOFILE);
    if (!setup && printer.outputFormat() == QPrinter::PdfFormat &&
        (browsedTo || printer.outputFileName() != offered))
        pd->Flags |= PD_PRINTTOFILE;

    Printer chosen;
    DEVMODE out = dm;
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        chosen = {PDF_PRINTER_DRIVER, PDF_PRINTER_DEVICE, PDF_PRINTER_PORT};
        if (!isPdf(start)) out = DEVMODE{};
        std::snprintf(out.dmOutputFile, sizeof out.dmOutputFile, "%s",
                      printer.outputFileName().toUtf8().constData());
        out.dmFields |= DM_OUTPUTFILE;
        if (out.dmPrintQuality <= 0) out.dmPrintQuality = out.dmYResolution = 300;
    } else {
        chosen = {CUPS_PRINTER_DRIVER, printer.printerName().toStdString(), CUPS_PRINTER_PORT};
        if (isPdf(start)) out = DEVMODE{};
        // The queue's own resolution (Qt's dialog offers none of its own).
        int dpi = cupsQueueResolution(chosen.device.c_str());
        out.dmPrintQuality = out.dmYResolution =
            static_cast<short>(dpi > 0 ? dpi : printer.resolution());
        out.dmFields |= DM_PRINTQUALITY | DM_YRESOLUTION;
    }
    std::snprintf(out.dmDeviceName, sizeof out.dmDeviceName, "%s", chosen.device.c_str());
    out.dmSize = sizeof(DEVMODE);
    QPageLayout layout = printer.pageLayout();
    QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
    out.dmPaperSize = layout.pageSize().id() == QPageSize::Letter  ? DMPAPER_LETTER
                      : layout.pageSize().id() == QPageSize::Legal ? DMPAPER_LEGAL
                      : layout.pageSize().id() == QPageSize::A4    ? DMPAPER_A4
                                                                   : DMPAPER_USER;
    out.dmPaperWidth = static_cast<short>(std::lround(mm.width() * 10));
    out.dmPaperLength = static_cast<short>(std::lround(mm.height() * 10));
    out.dmOrientation =
        layout.orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    out.dmFields |= DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH | DM_ORIENTATION;
    int copies = setup ? (pd->nCopies > 0 ? pd->nCopies : 1) : printer.copyCount();
    out.dmCopies = static_cast<short>(copies);
    if (!setup) {
        if (printer.collateCopies())
            pd->Flags |= PD_COLLATE;
        else
            pd->Flags &= ~static_cast<DWORD>(PD_COLLATE);
    }
    return confirm(pd, chosen, out, copies);
}

} // namespace

BOOL PrintDlg(PRINTDLG* pd) {
    if (!pd) return FALSE;
    bool setup = pd->Flags & PD_PRINTSETUP;
    Printer start = currentPrinter(pd);
    DEVMODE dm = startSettings(pd, start);
    int copies = pd->nCopies > 0 ? pd->nCopies : 1;
    if (pd->Flags & PD_RETURNDEFAULT) return confirm(pd, start, dm, copies);

    if (SeamEnabled()) {
        SeamShown shown{SeamKind::PrintDialog, "", setup ? "Print Setup" : "Print", start.device,
                        static_cast<UINT>(pd->Flags)};
        SeamRecord(shown);
        SeamAnswer a;
        // An unscripted dialog in a test is cancelled rather than left waiting for a user.
        if (!SeamTake(SeamKind::PrintDialog, a) || !a.result) return FALSE;
        Printer chosen = start;
        if (!a.printer.empty()) namedPrinter(a.printer, chosen);
        DEVMODE out = startSettings(pd, chosen);
        if (!a.path.empty()) {
            std::snprintf(out.dmOutputFile, sizeof out.dmOutputFile, "%s", a.path.c_str());
            out.dmFields |= DM_OUTPUTFILE;
        }
        if (!a.paper.empty() && !PrintPaperFromName(a.paper.c_str(), &out)) return FALSE;
        // A file named in the answer is a file chosen in the dialog.
        pd->Flags &= ~static_cast<DWORD>(PD_PRINTTOFILE);
        if (!setup && !a.path.empty() && isPdf(chosen)) pd->Flags |= PD_PRINTTOFILE;
        return confirm(pd, chosen, out, setup ? copies : a.copies);
    }
    // Without a display there is no one to ask: the current printer, as it is.
    if (PlatformIsHeadless() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return confirm(pd, start, dm, copies);
    return runPrintDialog(pd, start, dm);
}

// ---- Font dialog ----

namespace {

int deviceDpiY(HDC dc) {
    if (gdiValidDC(dc)) return GetDeviceCaps(dc, LOGPIXELSY);
    HDC screen = gdiCreateScreenInfoDC();
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    DeleteDC(screen);
    return dpi > 0 ? dpi : 96;
}

void storeChoice(CHOOSEFONT* cf, const LOGFONT& chosen, int tenths, int dpi) {
    LOGFONT lf = chosen;
    lf.lfHeight = -static_cast<int>(std::lround(tenths * dpi / 720.0));
    lf.lfPointTenths = tenths;
    lf.lfFaceName[LF_FACESIZE - 1] = 0;
    *cf->lpLogFont = lf;
    cf->iPointSize = tenths;
    WORD type = cf->hDC ? PRINTER_FONTTYPE : SCREEN_FONTTYPE;
    type |= lf.lfWeight >= FW_BOLD ? BOLD_FONTTYPE : REGULAR_FONTTYPE;
    if (lf.lfItalic) type |= ITALIC_FONTTYPE;
    cf->nFontType = type;
}

// Sizes in tenths of a point that the Font dialog takes when the caller sets no limits. The
// profile keeps the same range.
constexpr int kMinTenths = 10;
constexpr int kMaxTenths = 16000;

// The sizes the Font dialog lists: half points where labels are set, whole ones above.
const int kListedTenths[] = {60,  65,  70,  75,  80,  85,  90,  95,  100, 105, 110, 115,
                             120, 140, 160, 180, 200, 220, 240, 260, 280, 360, 480, 720};

// "10.5", "9", "12,5": tenths of a point; -1 for anything else (more than one decimal too).
int parseSizeTenths(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,5})(?:[.,](\\d)?)?\\s*$"));
    QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) return -1;
    int tenths = m.captured(1).toInt() * 10;
    if (m.capturedLength(2)) tenths += m.captured(2).toInt();
    return tenths;
}

QString sizeText(int tenths) {
    return tenths % 10 ? QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10)
                       : QString::number(tenths / 10);
}

// A style of a font as a printer font carries it: a weight and upright or slanted.
struct FontStyle {
    QString name;
    int weight = FW_NORMAL;
    bool slanted = false;
};

// The font a style stands for, made as the printer makes it: the family, weight and slant.
QFont styledFont(const QString& family, const FontStyle& style) {
    QFont f(family);
    f.setWeight(static_cast<QFont::Weight>(std::clamp(style.weight, 1, 1000)));
    f.setItalic(style.slanted);
    return f;
}

// The styles of a family, one for each weight and slant, lightest first, upright before
// slanted. Of styles alike in both (a condensed face beside the normal one) the one kept is
// the face the weight and slant give, so every style listed prints as it is shown.
std::vector<FontStyle> stylesOf(const QString& family) {
    std::vector<FontStyle> all;
    for (const QString& name : QFontDatabase::styles(family))
        all.push_back({name, QFontDatabase::weight(family, name),
                       QFontDatabase::font(family, name, 12).style() != QFont::StyleNormal});
    std::vector<FontStyle> kept;
    for (const FontStyle& st : all) {
        auto same = std::find_if(kept.begin(), kept.end(), [&](const FontStyle& k) {
            return k.weight == st.weight && k.slanted == st.slanted;
        });
        if (same == kept.end())
            kept.push_back(st);
        else if (QFontInfo(styledFont(family, st)).styleName() == st.name)
            *same = st;
    }
    std::stable_sort(kept.begin(), kept.end(), [](const FontStyle& x, const FontStyle& y) {
        return x.weight != y.weight ? x.weight < y.weight : x.slanted < y.slanted;
    });
    return kept;
}

// The style nearest to a weight and slant: the slant first, then the weight.
int nearestStyle(const std::vector<FontStyle>& styles, int weight, bool slanted) {
    int best = -1, bestScore = 0;
    for (size_t i = 0; i < styles.size(); ++i) {
        int score =
            std::abs(styles[i].weight - weight) + (styles[i].slanted != slanted ? 10000 : 0);
        if (best < 0 || score < bestScore) {
            best = static_cast<int>(i);
            bestScore = score;
        }
    }
    return best;
}

// The Font dialog: a font, its style and its size, each a field over a list, the effects
// (with CF_EFFECTS) and a sample. Sizes are typed or listed in tenths of a point.
class FontDialog : public QDialog {
  public:
    FontDialog(CHOOSEFONT* c, QWidget* parent, const QString& family, int weight, bool italic,
               int tenths, bool underline, bool strikeOut)
        : QDialog(parent), cf(c) {
        setWindowTitle("Font");
        minTenths = kMinTenths;
        maxTenths = kMaxTenths;
        if ((cf->Flags & CF_LIMITSIZE) && cf->nSizeMin > 0 && cf->nSizeMax >= cf->nSizeMin) {
            minTenths = std::max(kMinTenths, cf->nSizeMin * 10);
            maxTenths = std::min(kMaxTenths, cf->nSizeMax * 10);
        }
        auto* grid = new QGridLayout(this);
        familyEdit = column(grid, 0, "&Font:", "familyEdit", familyList, "familyList");
        styleEdit = column(grid, 1, "Font st&yle:", "styleEdit", styleList, "styleList");
        sizeEdit = column(grid, 2, "&Size:", "sizeEdit", sizeList, "sizeList");
        grid->setColumnStretch(0, 3);
        grid->setColumnStretch(1, 2);
        grid->setColumnStretch(2, 1);
        // A size is typed in points with at most one decimal; anything else cannot be typed.
        sizeEdit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("\\d{0,5}([.,]\\d?)?")), sizeEdit));

        auto* effects = new QGroupBox("Effects", this);
        effects->setObjectName("effects");
        auto* effectsLayout = new QVBoxLayout(effects);
        strikeBox = new QCheckBox("Stri&keout", effects);
        strikeBox->setObjectName("strikeout");
        underlineBox = new QCheckBox("&Underline", effects);
        underlineBox->setObjectName("underline");
        effectsLayout->addWidget(strikeBox);
        effectsLayout->addWidget(underlineBox);
        effectsLayout->addStretch();
        effects->setVisible(cf->Flags & CF_EFFECTS);
        strikeBox->setChecked((cf->Flags & CF_EFFECTS) && strikeOut);
        underlineBox->setChecked((cf->Flags & CF_EFFECTS) && underline);
        grid->addWidget(effects, 3, 0);

        auto* sampleBox = new QGroupBox("Sample", this);
        auto* sampleLayout = new QVBoxLayout(sampleBox);
        sample = new QLabel("AaBbYyZz", sampleBox);
        sample->setObjectName("sample");
        sample->setAlignment(Qt::AlignCenter);
        sample->setFrameShape(QFrame::StyledPanel);
        // A large size shows the part that fits: the dialog keeps its size.
        sample->setFixedSize(sample->fontMetrics().averageCharWidth() * 34,
                             sample->fontMetrics().height() * 4);
        sampleLayout->addWidget(sample);
        grid->addWidget(sampleBox, 3, 1, 1, 2);

        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        connect(buttons, &QDialogButtonBox::accepted, this, &FontDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &FontDialog::reject);
        grid->addWidget(buttons, 4, 0, 1, 3);

        for (const QString& f : QFontDatabase::families()) {
            if (QFontDatabase::isPrivateFamily(f)) continue;
            if ((cf->Flags & CF_SCALABLEONLY) && !QFontDatabase::isSmoothlyScalable(f)) continue;
            if ((cf->Flags & CF_FIXEDPITCHONLY) && !QFontDatabase::isFixedPitch(f)) continue;
            familyList->addItem(f);
        }
        for (int t : kListedTenths)
            if (t >= minTenths && t <= maxTenths) sizeList->addItem(sizeText(t));

        connect(familyEdit, &QLineEdit::textEdited, this,
                [this](const QString& t) { follow(familyList, t); });
        connect(styleEdit, &QLineEdit::textEdited, this,
                [this](const QString& t) { follow(styleList, t); });
        connect(sizeEdit, &QLineEdit::textEdited, this, [this] { sizeTyped(); });
        connect(familyList, &QListWidget::currentTextChanged, this, [this](const QString& f) {
            if (!f.isEmpty()) familyEdit->setText(f);
            fillStyles();
            updateSample();
        });
        connect(styleList, &QListWidget::currentTextChanged, this, [this](const QString& s) {
            if (!s.isEmpty()) styleEdit->setText(s);
            updateSample();
        });
        connect(sizeList, &QListWidget::currentTextChanged, this, [this](const QString& s) {
            if (!s.isEmpty()) sizeEdit->setText(s);
            updateSample();
        });
        connect(strikeBox, &QCheckBox::toggled, this, [this] { updateSample(); });
        connect(underlineBox, &QCheckBox::toggled, this, [this] { updateSample(); });

        // The start: the font asked for, or the one the font system gives for that name.
        wantWeight = weight;
        wantSlanted = italic;
        QListWidgetItem* start = exactItem(familyList, family);
        if (!start) start = exactItem(familyList, QFontInfo(QFont(family)).family());
        if (!start && familyList->count() > 0) start = familyList->item(0);
        sizeEdit->setText(sizeText(std::clamp(tenths, minTenths, maxTenths)));
        sizeTyped();
        if (start) {
            familyList->setCurrentItem(start);
            familyList->scrollToItem(start, QAbstractItemView::PositionAtCenter);
        }
        familyEdit->setFocus();
    }

    QString family;
    FontStyle style;
    int tenths = 0;

    bool strikeOut() const { return strikeBox->isChecked(); }
    bool underline() const { return underlineBox->isChecked(); }

    void accept() override {
        QListWidgetItem* f = exactItem(familyList, familyEdit->text().trimmed());
        if (!f) {
            refuse(familyEdit, "There is no font with that name.\nChoose a font from the list of "
                               "fonts.");
            return;
        }
        QListWidgetItem* s = exactItem(styleList, styleEdit->text().trimmed());
        if (!s) {
            refuse(styleEdit, "This font is not available in that style.\nChoose a style from "
                              "the list of styles.");
            return;
        }
        int t = parseSizeTenths(sizeEdit->text());
        if (t < minTenths || t > maxTenths) {
            std::string text = "Size must be between " + toApp(sizeText(minTenths)) + " and " +
                               toApp(sizeText(maxTenths)) + " points.";
            refuse(sizeEdit, text.c_str());
            return;
        }
        family = f->text();
        style = styles[static_cast<size_t>(styleList->row(s))];
        tenths = t;
        QDialog::accept();
    }

  protected:
    // Up and down in a field move through its list, as in a combo box.
    bool eventFilter(QObject* obj, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(e);
            QListWidget* list = obj == familyEdit  ? familyList
                                : obj == styleEdit ? styleList
                                : obj == sizeEdit  ? sizeList
                                                   : nullptr;
            if (list && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down ||
                         key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown)) {
                QCoreApplication::sendEvent(list, e);
                if (list->currentItem()) static_cast<QLineEdit*>(obj)->selectAll();
                return true;
            }
        }
        return QDialog::eventFilter(obj, e);
    }

  private:
    QLineEdit* column(QGridLayout* grid, int col, const char* caption, const char* editName,
                      QListWidget*& list, const char* listName) {
        auto* label = new QLabel(caption, this);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(editName);
        edit->installEventFilter(this);
        list = new QListWidget(this);
        list->setObjectName(listName);
        list->setFocusPolicy(Qt::NoFocus);
        label->setBuddy(edit);
        grid->addWidget(label, 0, col);
        grid->addWidget(edit, 1, col);
        grid->addWidget(list, 2, col);
        return edit;
    }

    static QListWidgetItem* exactItem(QListWidget* list, const QString& text) {
        if (text.isEmpty()) return nullptr;
        QList<QListWidgetItem*> hits = list->findItems(text, Qt::MatchFixedString);
        return hits.isEmpty() ? nullptr : hits.front();
    }

    // Typing in a field shows the first entry of its list that starts with the text typed.
    void follow(QListWidget* list, const QString& typed) {
        QList<QListWidgetItem*> hits = list->findItems(typed.trimmed(), Qt::MatchStartsWith);
        QListWidgetItem* exact = exactItem(list, typed.trimmed());
        QListWidgetItem* hit = exact ? exact : hits.isEmpty() ? nullptr : hits.front();
        if (!hit) return;
        QSignalBlocker block(list);
        list->setCurrentItem(hit);
        list->scrollToItem(hit);
        if (list == familyList) fillStyles();
        updateSample();
    }

    // The size typed is shown in the list where it is one of the sizes listed.
    void sizeTyped() {
        int t = parseSizeTenths(sizeEdit->text());
        QList<QListWidgetItem*> same = sizeList->findItems(sizeText(t), Qt::MatchExactly);
        QSignalBlocker block(sizeList);
        if (t > 0 && !same.isEmpty()) {
            sizeList->setCurrentItem(same.front());
            sizeList->scrollToItem(same.front());
        } else {
            sizeList->setCurrentItem(nullptr);
        }
        updateSample();
    }

    // The styles of the font shown, keeping the weight and slant in use as near as it has them.
    void fillStyles() {
        QListWidgetItem* f = familyList->currentItem();
        if (const FontStyle* now = shownStyle()) {
            wantWeight = now->weight;
            wantSlanted = now->slanted;
        }
        QSignalBlocker block(styleList);
        styleList->clear();
        styles = f ? stylesOf(f->text()) : std::vector<FontStyle>();
        for (const FontStyle& st : styles)
            styleList->addItem(st.name);
        int near = nearestStyle(styles, wantWeight, wantSlanted);
        styleList->setCurrentRow(near);
        if (near >= 0) styleEdit->setText(styles[static_cast<size_t>(near)].name);
    }

    const FontStyle* shownStyle() const {
        int row = styleList->currentRow();
        return row >= 0 && row < static_cast<int>(styles.size()) ? &styles[static_cast<size_t>(row)]
                                                                 : nullptr;
    }

    void updateSample() {
        QListWidgetItem* f = familyList->currentItem();
        const FontStyle* st = shownStyle();
        if (!f || !st) return;
        QFont font = styledFont(f->text(), *st);
        int t = parseSizeTenths(sizeEdit->text());
        if (t >= minTenths && t <= maxTenths) sampleTenths = t;
        if (sampleTenths > 0) font.setPointSizeF(sampleTenths / 10.0);
        font.setStrikeOut(strikeBox->isChecked());
        font.setUnderline(underlineBox->isChecked());
        sample->setFont(font);
    }

    void refuse(QLineEdit* field, const char* text) {
        MessageBox(cf->hwndOwner, text, "Font", MB_OK | MB_ICONEXCLAMATION);
        // The box gave the input back to the window it stood over: the dialog takes it again.
        activateWindow();
        raise();
        field->setFocus();
        field->selectAll();
    }

    CHOOSEFONT* cf;
    QLineEdit *familyEdit, *styleEdit, *sizeEdit;
    QListWidget *familyList = nullptr, *styleList = nullptr, *sizeList = nullptr;
    QCheckBox *strikeBox, *underlineBox;
    QLabel* sample;
    int minTenths, maxTenths;
    std::vector<FontStyle> styles;
    int wantWeight = FW_NORMAL;
    bool wantSlanted = false;
    int sampleTenths = 0;
};

} // namespace

BOOL ChooseFont(CHOOSEFONT* cf) {
    if (!cf || !cf->lpLogFont) return FALSE;
    int dpi = deviceDpiY(cf->hDC);
    const LOGFONT start = *cf->lpLogFont;

    if (SeamEnabled()) {
        SeamRecord(
            {SeamKind::FontDialog, "", "Font", start.lfFaceName, static_cast<UINT>(cf->Flags)});
        SeamAnswer a;
        if (!SeamTake(SeamKind::FontDialog, a) || !a.result) return FALSE;
        storeChoice(cf, a.font, a.pointSize > 0 ? a.pointSize : 100, dpi);
        return TRUE;
    }
    if (PlatformIsHeadless() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return FALSE;

    QFont app = QApplication::font();
    QString family = app.family();
    int weight = app.weight();
    bool italic = app.italic(), underline = false, strikeOut = false;
    int tenths = static_cast<int>(std::lround(app.pointSizeF() > 0 ? app.pointSizeF() * 10 : 100));
    if (cf->Flags & CF_INITTOLOGFONTSTRUCT) {
        if (start.lfFaceName[0]) family = QString::fromUtf8(start.lfFaceName);
        // A height in device units is a size in points only to a unit's precision (a quarter
        // point at 300 dpi); the nearest half point is the size the user chose.
        if (start.lfPointTenths > 0)
            tenths = start.lfPointTenths;
        else if (start.lfHeight < 0)
            tenths = static_cast<int>(std::lround(-start.lfHeight * 144.0 / dpi)) * 5;
        if (start.lfWeight > 0) weight = std::clamp(static_cast<int>(start.lfWeight), 1, 1000);
        italic = start.lfItalic;
        underline = start.lfUnderline;
        strikeOut = start.lfStrikeOut;
    }
    FontDialog dlg(cf, ownerWidget(cf->hwndOwner), family, weight, italic, tenths, underline,
                   strikeOut);
    if (runQtDialog(dlg, cf->hwndOwner, FONTDLG_ID) != QDialog::Accepted) return FALSE;
    LOGFONT lf = start;
    std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", dlg.family.toUtf8().constData());
    lf.lfWeight = dlg.style.weight;
    lf.lfItalic = dlg.style.slanted;
    lf.lfUnderline = (cf->Flags & CF_EFFECTS) ? dlg.underline() : 0;
    lf.lfStrikeOut = (cf->Flags & CF_EFFECTS) ? dlg.strikeOut() : 0;
    lf.lfWidth = 0;
    lf.lfEscapement = lf.lfOrientation = 0;
    storeChoice(cf, lf, dlg.tenths, dpi);
    return TRUE;
}
