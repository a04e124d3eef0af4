// Message boxes on QMessageBox; without a display, "caption: text" on standard error.
#include "platform/app.h"
#include "platform/testseam.h"
#include "platform/window_qt.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <cstdio>

namespace {

// Consulted only when a box cannot be shown; while it is null, such boxes go to standard error.
MESSAGESINK messageSink = nullptr;

// The answer that changes nothing, for a box nobody can see.
int safeAnswer(UINT type) {
    // Also the starting answer of a box that is shown, so it is what the caller gets when the box
    // closes without a button.
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL: return IDCANCEL;
    case MB_YESNO: return IDNO;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDOK;
    }
}

// Ties Qt's button to the id the caller expects. MessageBox uses it both to add the buttons and to
// translate the click back.
struct ButtonDef {
    QMessageBox::StandardButton qt;
    int id;
};

std::vector<ButtonDef> buttonsOf(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, IDABORT},
                {QMessageBox::Retry, IDRETRY},
                {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
        return {
            {QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL: return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    // Unknown types get a lone OK, so the list is never empty and MessageBox can index its first
    // entry.
    default: return {{QMessageBox::Ok, IDOK}};
    }
}

QMessageBox::Icon iconOf(UINT type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

} // namespace

void SetMessageSink(MESSAGESINK sink) { messageSink = sink; }

MESSAGESINK GetMessageSink() { return messageSink; }

// Three routes, tried in order: the test seam, then text output where nobody could answer, then a
// real box. A null caption becomes "Error" and a null text an empty one.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    const char* cap = caption ? caption : "Error";
    const char* txt = text ? text : "";
    if (SeamEnabled()) {
        SeamRecord(SeamShown{SeamKind::MessageBox, "", cap, txt, type});
        SeamAnswer a;
        // An answer prepared in the seam wins; otherwise the box is answered as if unseen. The
        // sink is not called on this route.
        return SeamTake(SeamKind::MessageBox, a) ? a.result : safeAnswer(type);
    }
    // Without a display (or on the offscreen platform, where nobody could answer it) the box
    // is written to standard error and answered with the button that changes nothing.
    if (PlatformIsHeadless() || !qobject_cast<QApplication*>(QCoreApplication::instance()) ||
        QGuiApplication::platformName() == QLatin1String("offscreen")) {
        // The sink takes the text first, while the line on standard error begins with the caption.
        if (messageSink)
            messageSink(txt, cap, type);
        else
            std::fprintf(stderr, "%s: %s\n", cap, txt);
        return safeAnswer(type);
    }
    QMessageBox box(iconOf(type), fromApp(cap), fromApp(txt));
    // Wide enough for its caption in a bold title bar beside the window manager's buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        QFont bold = box.font();
        bold.setBold(true);
        // A caption 200 pixels wide gives 200 * 5 / 4 + 120 = 370. Multiplying first keeps the
        // quarter that integer division would lose.
        int width = QFontMetrics(bold).horizontalAdvance(fromApp(cap)) * 5 / 4 + 120;
        // An item without height in a new last row across all columns: it forces the width and
        // leaves the rest of the layout alone. The grid owns it from here.
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    std::vector<ButtonDef> buttons = buttonsOf(type);
    for (const ButtonDef& b : buttons)
        box.addButton(b.qt);
    // MB_YESNO with MB_DEFBUTTON2 makes No the default; a box with one button keeps that button.
    int defIndex = (type & MB_DEFBUTTON2) && buttons.size() > 1 ? 1 : 0;
    box.setDefaultButton(buttons[static_cast<size_t>(defIndex)].qt);
    for (const ButtonDef& b : buttons)
        if (b.id == IDCANCEL || (buttons.size() == 1)) box.setEscapeButton(b.qt);
    if (isLiveWindow(owner) && owner->frame) {
        // Asking for the id creates the native window; before that windowHandle() may be null, and
        // the box could not be tied to its owner.
        box.winId();
        QWidget* ow = owner->frame->window();
        ow->winId();
        if (box.windowHandle() && ow->windowHandle())
            box.windowHandle()->setTransientParent(ow->windowHandle());
        // The size must be settled before the move, which centres the box by half its width and
        // height.
        box.adjustSize();
        box.move(ow->geometry().center() - QPoint(box.width() / 2, box.height() / 2));
    }
    bool done = false;
    int answer = safeAnswer(type);
    // Turns Qt's button back into the id and ends the loop below.
    QObject::connect(&box, &QMessageBox::buttonClicked, &box, [&](QAbstractButton* clicked) {
        QMessageBox::StandardButton sb = box.standardButton(clicked);
        for (const ButtonDef& b : buttons)
            if (b.qt == sb) answer = b.id;
        done = true;
    });
    // Covers a box closed without a click; answer then keeps its starting value.
    QObject::connect(&box, &QDialog::finished, &box, [&] { done = true; });
    // Every message box holds the input of the whole program until it is answered.
    box.setWindowModality(Qt::ApplicationModal);
    // Returns once done is set; MSGF_MESSAGEBOX tells the message filter which kind of loop is
    // running.
    runForeignModal(&box, owner, MSGF_MESSAGEBOX, [&] { return done; });
    box.hide();
    return answer;
}

void MessageBeep(UINT) {
    // QApplication::beep needs the widget application, so under a plain core application nothing
    // sounds.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}
