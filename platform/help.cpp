// The help window: a text browser over the topics of a help file.
#include "platform/app.h"
#include "platform/help.h"
#include "platform/window_qt.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTextStream>
#include <QScreen>
#include <QShortcut>
#include <QGuiApplication>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// Reads a text help file into numbered topics, turns a topic or the contents list into HTML and
// shows it in one browser window that is reused from call to call. WinHelp drives it: load fills
// topics and fileOrder together, htmlOf and contentsHtml read them, and show puts the result on
// screen. A clicked link looks its number up in the topics loaded at that moment. The record in
// shown is filled even where no window can be opened, so callers can check the outcome without a
// display.
struct Topic {
    QString title;
    QStringList lines;
};

HelpShown shown;
// Becomes null by itself when the browser is destroyed, which tells show to build a new one.
// Closing defers the deletion to the event loop, so for a while this can still point to a hidden
// window.
QPointer<QTextBrowser> window;
std::map<DWORD, Topic> topics;
std::vector<DWORD> fileOrder; // the topics in the order of the file
// The path whose topics are in memory. It is set after a complete read, and a later request for
// the same path uses the topics as they are, even if the file has changed on disk.
QString loadedFrom;

// An absolute name is taken as it is or not at all. Any other name is compared with the bare file
// names in each folder, in the order the folders are added, and the first match wins.
QString findFile(const QString& name) {
    QFileInfo direct(name);
    if (direct.isAbsolute()) return direct.exists() ? name : QString();
    QStringList dirs;
    // Beside the program, in the data folder of an install (found from the program's own
    // folder, so a moved install still finds it, and at the folder it was built for).
    if (qApp) {
        dirs << QCoreApplication::applicationDirPath();
        dirs << QCoreApplication::applicationDirPath() + "/../share/mardex";
    }
#ifdef MARDEX_DATA_DIR
    dirs << QString::fromUtf8(MARDEX_DATA_DIR);
#endif
    dirs << QDir::currentPath();
    for (const QString& d : dirs) {
        // The name matches without regard to case, as on the original platform.
        QDir dir(d);
        for (const QString& entry : dir.entryList(QDir::Files))
            if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
    }
    return QString();
}

bool load(const QString& name) {
    QString path = findFile(name);
    if (path.isEmpty()) return false;
    if (path == loadedFrom) return true;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
    // Cleared after the open has succeeded, so a file that is missing or cannot be opened leaves
    // the earlier topics and loadedFrom in step with each other.
    topics.clear();
    fileOrder.clear();
    QTextStream in(&f);
    // Points into the map, whose elements stay where they are while others are inserted. Null
    // until the first topic line, so text before that is dropped.
    Topic* current = nullptr;
    static const QRegularExpression head(QStringLiteral("^@(\\d+)\\s*(.*)$"));
    while (!in.atEnd()) {
        QString line = in.readLine();
        if (line.startsWith('#')) continue;
        QRegularExpressionMatch m = head.match(line);
        if (m.hasMatch()) {
            DWORD n = m.captured(1).toUInt();
            // A number that comes twice keeps its first place in the file order, while its title
            // and text are replaced by the later ones.
            if (!topics.count(n)) fileOrder.push_back(n);
            Topic& t = topics[n];
            t.title = m.captured(2).trimmed();
            t.lines.clear();
            current = &t;
        } else if (current) {
            current->lines << line;
        }
    }
    loadedFrom = path;
    return true;
}

// Joins successive lines with spaces into one paragraph and ends it at a blank line or at the end
// of the topic.
QString htmlOf(const Topic& t) {
    QString body;
    QString para;
    auto flush = [&] {
        if (!para.isEmpty()) body += "<p>" + para + "</p>";
        para.clear();
    };
    static const QRegularExpression link(QStringLiteral("\\{(\\d+)\\}"));
    for (const QString& raw : t.lines) {
        // Escaping comes before the links are put in, so markup typed in the file shows as plain
        // text while the anchors added below stay live.
        QString line = raw.trimmed().toHtmlEscaped();
        if (line.isEmpty()) {
            flush();
            continue;
        }
        // Done in two steps: "{5}" first becomes a link reading 5, then the loop swaps that label
        // for the title of topic 5. A number without a topic keeps its digits as the label, and
        // clicking it does nothing.
        line.replace(link, QStringLiteral("<a href=\"topic:\\1\">\\1</a>"));
        for (auto it = topics.begin(); it != topics.end(); ++it)
            line.replace("<a href=\"topic:" + QString::number(it->first) + "\">" +
                             QString::number(it->first) + "</a>",
                         "<a href=\"topic:" + QString::number(it->first) + "\">" +
                             it->second.title.toHtmlEscaped() + "</a>");
        para += (para.isEmpty() ? "" : " ") + line;
    }
    flush();
    return "<h2>" + t.title.toHtmlEscaped() + "</h2>" + body;
}

QString contentsHtml() {
    QString html;
    auto c = topics.find(0);
    if (c != topics.end())
        html = htmlOf(c->second);
    else
        html = "<h2>Contents</h2>";
    html += "<ul>";
    // The numbers here come from load, which puts each one in topics too, so the lookup by index
    // below finds an existing topic and adds none.
    for (DWORD n : fileOrder)
        if (n != 0)
            html += "<li><a href=\"topic:" + QString::number(n) + "\">" +
                    topics[n].title.toHtmlEscaped() + "</a></li>";
    return html + "</ul>";
}

bool guiAvailable() {
    // The cast gives null when there is no application object or one without widget support;
    // creating a browser would fail in both cases.
    return !PlatformIsHeadless() && qobject_cast<QApplication*>(QCoreApplication::instance());
}

void show(const QString& title, const QString& html) {
    if (!guiAvailable()) return;
    if (!window) {
        window = new QTextBrowser;
        window->setAttribute(Qt::WA_DeleteOnClose);
        // Keeps the browser from trying to load "topic:5" as a document; the click arrives as
        // anchorClicked instead.
        window->setOpenLinks(false);
        // Esc closes the help window, as in a dialog.
        auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), window);
        QObject::connect(close, &QShortcut::activated, window, [] {
            if (window) window->close();
        });
        window->resize(520, 480);
        // At the right of the screen, clear of the main window's menu bar and About panel.
        if (QScreen* sc = QGuiApplication::primaryScreen()) {
            QRect a = sc->availableGeometry();
            // The 540 leaves room for the 520 pixel window and a small margin. On a screen with
            // right edge 1919 the window starts at 1379; on a very narrow one max holds it at the
            // left edge.
            window->move(std::max(a.left(), a.right() - 540), a.top() + 60);
        }
        QObject::connect(window, &QTextBrowser::anchorClicked, window, [](const QUrl& url) {
            if (url.scheme() != "topic") return;
            DWORD n = url.path().toUInt();
            auto it = topics.find(n);
            if (it != topics.end() && window) {
                window->setHtml(htmlOf(it->second));
                window->setWindowTitle("Mardex Help - " + it->second.title);
            }
        });
    }
    // Help asked for in a system-modal dialog must take keys and clicks while the dialog holds
    // the rest of the program: a window of the modal dialog's own is not held by it.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && window->parentWidget() != modal && !modal->isAncestorOf(window)) {
        // Changing the parent hides the window and loses its place, so the geometry is saved and
        // put back, and the show call below is needed. From here on the window is destroyed with
        // the dialog, and the pointer then becomes null.
        QRect place = window->geometry();
        window->setParent(modal, Qt::Window);
        window->setGeometry(place);
    }
    window->setWindowTitle("Mardex Help - " + title);
    window->setHtml(html);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

BOOL WinHelp(HWND, LPCSTR helpFile, UINT command, DWORD data) {
    shown.command = command;
    shown.context = data;
    // Handled before the file is looked for, so closing help works whatever helpFile holds. The
    // found and title fields keep their last values.
    if (command == HELP_QUIT) {
        if (window) window->close();
        shown.open = false;
        return TRUE;
    }
    QString name = QString::fromUtf8(helpFile ? helpFile : "");
    if (!load(name)) {
        shown.found = false;
        shown.title.clear();
        show("Help",
             "<h2>Help</h2><p>The help file " + name.toHtmlEscaped() + " cannot be found.</p>");
        shown.open = static_cast<bool>(window);
        return FALSE;
    }
    if (command == HELP_CONTEXT) {
        auto it = topics.find(data);
        if (it != topics.end()) {
            shown.found = true;
            shown.title = toApp(it->second.title);
            show(it->second.title, htmlOf(it->second));
        } else {
            // A missing topic still counts as success for the caller: the contents are shown and
            // TRUE returned, and found alone tells the difference.
            shown.found = false;
            shown.title = "Contents";
            show("Contents",
                 "<p><i>There is no topic for this item; here are the contents.</i></p>" +
                     contentsHtml());
        }
    } else {
        shown.found = true;
        shown.title = "Contents";
        show("Contents", contentsHtml());
    }
    shown.open = static_cast<bool>(window);
    return TRUE;
}

HelpShown HelpLastShown() {
    // Worked out again at each call, since the user may have closed the window after the last
    // WinHelp.
    shown.open = static_cast<bool>(window) && window->isVisible();
    return shown;
}
