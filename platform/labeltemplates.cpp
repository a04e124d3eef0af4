// The label template database on QXmlStreamReader: a pull parser, so nesting costs no stack and
// nothing is expanded beyond Qt's own entity limit; every figure is checked before it is kept.
#include "platform/labeltemplates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

namespace {

// No template file comes near these; a file beyond them is refused rather than read.
constexpr qint64 kMaxFileBytes = 8 * 1024 * 1024;
// Counted with the root element as 1, in template files and in the paper size file alike.
constexpr int kMaxDepth = 32;
// Templates that were left out with a problem count towards this as well as the good ones.
constexpr int kMaxTemplatesPerFile = 20000;
// Characters. A longer brand, part or alias makes the template fail, while a description or paper
// id is cut to this length.
constexpr int kMaxTextLength = 200;
constexpr double kMaxLengthPt = 72.0 * 100; // 100 inches
// Limits the labels down a sheet as well as those across.
constexpr int kMaxAcross = 1000;

// Paper ids in points: the common ones, and those of paper-sizes.xml once read.
QHash<QString, QPair<double, double>>& paperSizes() {
    // One table for the whole process, handed out by reference, so ids added by readPaperSizes are
    // known to every template started afterwards. A4, for example, is 210 * 72 / 25.4 = 595.28
    // points wide.
    static QHash<QString, QPair<double, double>> sizes = {
        {"A4", {210 * 72 / 25.4, 297 * 72 / 25.4}},
        {"A5", {148 * 72 / 25.4, 210 * 72 / 25.4}},
        {"A6", {105 * 72 / 25.4, 148 * 72 / 25.4}},
        {"US-Letter", {612, 792}},
        {"US-Legal", {612, 1008}},
    };
    return sizes;
}

// A length such as "2.625in", "99.1mm", "0.5cm", "3pc", "12pt" or "12" (points): false for
// anything else, and for a value that is not finite or beyond a sheet's size.
bool parseLength(QStringView text, double& points, QString* unit = nullptr) {
    // Strips a unit from the end, reads the rest as a number and scales it: "2.625in" gives 2.625
    // * 72 = 189 points. The outputs are written on success alone, so a caller's defaults survive
    // a failure.
    text = text.trimmed();
    struct Unit {
        const char* name;
        double perUnit;
    };
    static const Unit units[] = {
        {"pt", 1}, {"in", 72}, {"mm", 72 / 25.4}, {"cm", 720 / 25.4}, {"pc", 12}};
    double factor = 1;
    QString name = QStringLiteral("pt");
    for (const Unit& u : units) {
        if (text.endsWith(QLatin1String(u.name))) {
            factor = u.perUnit;
            name = QLatin1String(u.name);
            // Each unit name in the table has two letters; a longer one would need a different cut
            // here.
            text.chop(2);
            break;
        }
    }
    if (text.isEmpty() || text.size() > 40) return false;
    bool ok = false;
    double v = text.toDouble(&ok);
    // The number reader accepts words such as "inf" and "nan", which would slip through the later
    // comparisons.
    if (!ok || !std::isfinite(v)) return false;
    v *= factor;
    // Checks the size without the sign, so negative lengths pass; each caller tests the sign it
    // needs.
    if (!std::isfinite(v) || std::fabs(v) > kMaxLengthPt) return false;
    points = v;
    if (unit) *unit = name;
    return true;
}

// Accepts 1 to kMaxAcross and leaves n alone otherwise, so zero labels in a row is an error.
bool parseCount(QStringView text, int& n) {
    bool ok = false;
    int v = text.trimmed().toInt(&ok);
    if (!ok || v < 1 || v > kMaxAcross) return false;
    n = v;
    return true;
}

// One Template element being read.
struct Reading {
    LabelTemplate t;
    QString bad; // why it is left out, when it is
    // Counts label elements of any shape, so a round label followed by a rectangle gives 2.
    int labels = 0;
};

// Keeps the first reason, since later ones often follow from it.
void fail(Reading& r, const QString& why) {
    if (r.bad.isEmpty()) r.bad = why;
}

void startTemplate(const QXmlStreamAttributes& a, Reading& r, const QString& file) {
    // A full reset, so that nothing of the previous template is carried into this one.
    r = Reading();
    r.t.file = file.toStdString();
    const QString brand = a.value("brand").toString(), part = a.value("part").toString();
    // Checked before either is stored, so a problem line for such a template shows the file with
    // an empty brand and part.
    if (brand.isEmpty() || part.isEmpty() || brand.size() > kMaxTextLength ||
        part.size() > kMaxTextLength) {
        fail(r, QStringLiteral("a template without a usable brand and part"));
        return;
    }
    r.t.brand = brand.toStdString();
    r.t.part = part.toStdString();
    if (a.hasAttribute("equiv")) {
        const QString equiv = a.value("equiv").toString();
        if (equiv.isEmpty() || equiv.size() > kMaxTextLength)
            fail(r, QStringLiteral("an alias of no part"));
        r.t.equiv = equiv.toStdString();
        // An alias stops here: no paper is read for it, and startLabel passes over its labels.
        return;
    }
    r.t.description = a.value("_description").toString().left(kMaxTextLength).toStdString();
    const QString paper = a.value("size").toString();
    r.t.paper = paper.left(kMaxTextLength).toStdString();
    // Without a named paper the template must bring its own positive width and height. With a
    // known id the table's size is used and those attributes are not looked at.
    if (paper == QLatin1String("Other") || paper.isEmpty()) {
        if (!parseLength(a.value("width"), r.t.paperWidth) ||
            !parseLength(a.value("height"), r.t.paperHeight) || r.t.paperWidth <= 0 ||
            r.t.paperHeight <= 0)
            fail(r, QStringLiteral("no paper size"));
    } else if (paperSizes().contains(paper)) {
        r.t.paperWidth = paperSizes()[paper].first;
        r.t.paperHeight = paperSizes()[paper].second;
    } else {
        fail(r, QStringLiteral("unknown paper ") + paper.left(40));
    }
}

void startLabel(QStringView name, const QXmlStreamAttributes& a, Reading& r) {
    if (!r.t.equiv.empty()) return;
    // The count goes up before the shape is tested, so every label is seen. Only a first label
    // that is a rectangle is measured; another shape leaves rectangle false and is no error.
    if (++r.labels > 1 || name != QLatin1String("Label-rectangle")) return;
    r.t.rectangle = true;
    QString unit;
    if (!parseLength(a.value("width"), r.t.width, &unit) ||
        !parseLength(a.value("height"), r.t.height) || r.t.width <= 0 || r.t.height <= 0)
        fail(r, QStringLiteral("a label size out of range"));
    // The unit comes from the width; a height written in another unit is converted but not
    // recorded.
    r.t.unit = unit.toStdString();
}

void readLayout(const QXmlStreamAttributes& a, Reading& r) {
    // Each layout is counted, even one that is not read, so layouts tells the reader of the record
    // whether the figures describe the whole sheet. The first layout of a first, rectangular label
    // supplies them.
    if (++r.t.layouts > 1 || !r.t.rectangle || r.labels > 1) return;
    LabelTemplate& t = r.t;
    double dx = 0, dy = 0;
    // The counts must be read before the pitches, because the tests below use nx and ny to decide
    // whether a missing pitch is allowed: absent dx is fine with nx = 1 and an error with nx = 3.
    bool ok = parseCount(a.value("nx"), t.nx) && parseCount(a.value("ny"), t.ny) &&
              parseLength(a.value("x0"), t.x0) && parseLength(a.value("y0"), t.y0);
    // A single column or row may leave out its pitch.
    ok = ok && (a.hasAttribute("dx") ? parseLength(a.value("dx"), dx) : t.nx == 1);
    ok = ok && (a.hasAttribute("dy") ? parseLength(a.value("dy"), dy) : t.ny == 1);
    if (!ok || t.x0 < 0 || t.y0 < 0 || dx < 0 || dy < 0) {
        fail(r, QStringLiteral("a layout out of range or unreadable"));
        return;
    }
    t.dx = dx;
    t.dy = dy;
}

QString where(const QString& file, const Reading& r) {
    return file + ": " + QString::fromStdString(r.t.brand) + " " + QString::fromStdString(r.t.part);
}

// Gathers templates and problems in local lists and adds them to set at the very end, so a file
// that breaks off halfway leaves none of its templates behind.
void readFile(const QString& path, LabelTemplateSet& set) {
    QFile f(path);
    auto skip = [&set](const QString& line) {
        // A skipped file goes on both lists, while a single bad template goes on problems alone.
        set.problems.push_back(line.toStdString());
        set.skippedFiles.push_back(line.toStdString());
    };
    if (!f.open(QIODevice::ReadOnly)) {
        skip(path + ": cannot be read: " + f.errorString());
        return;
    }
    if (f.size() > kMaxFileBytes) {
        skip(path + ": larger than any template file");
        return;
    }
    QXmlStreamReader xml(&f);
    std::vector<LabelTemplate> found;
    std::vector<std::string> problems;
    Reading r;
    bool inTemplate = false;
    int depth = 0;
    while (!xml.atEnd()) {
        QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // The root is depth 1, a template 2, a label 3 and a layout 4; the tests below rely on
            // this count.
            if (++depth > kMaxDepth) {
                // Raising an error, rather than just leaving the loop, makes the check after it
                // treat the file like malformed XML.
                xml.raiseError(QStringLiteral("elements nested too deeply"));
                break;
            }
            const QStringView name = xml.name();
            // Another kind of XML file is passed over without a problem line and is not counted in
            // files.
            if (depth == 1 && name != QLatin1String("Glabels-templates")) return; // not a list
            if (depth == 2 && name == QLatin1String("Template")) {
                if (int(found.size() + problems.size()) >= kMaxTemplatesPerFile) {
                    xml.raiseError(QStringLiteral("more templates than any file holds"));
                    break;
                }
                startTemplate(xml.attributes(), r, path);
                inTemplate = true;
            } else if (inTemplate && depth == 3 && name.startsWith(QLatin1String("Label-"))) {
                startLabel(name, xml.attributes(), r);
            } else if (inTemplate && depth == 4 && name == QLatin1String("Layout")) {
                readLayout(xml.attributes(), r);
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // The depth still includes the element being closed, as it is lowered below, so 2
            // matches the end of a template.
            if (depth == 2 && inTemplate) {
                inTemplate = false;
                // Several label elements are several layouts, whatever each holds.
                if (r.labels > 1) r.t.layouts = std::max(r.t.layouts, 2);
                if (!r.bad.isEmpty())
                    problems.push_back((where(path, r) + ": " + r.bad).toStdString());
                else
                    found.push_back(r.t);
            }
            --depth;
        }
    }
    // Reached for broken XML and for the limits raised above. Templates already found in the file
    // are dropped with the rest.
    if (xml.hasError()) {
        skip(QStringLiteral("%1: line %2: %3; nothing of it is used")
                 .arg(path)
                 .arg(xml.lineNumber())
                 .arg(xml.errorString()));
        return;
    }
    ++set.files;
    set.templates.insert(set.templates.end(), found.begin(), found.end());
    set.problems.insert(set.problems.end(), problems.begin(), problems.end());
}

// paper-sizes.xml: <Paper-size id=".." width=".." height=".."/>, added to the known ids.
void readPaperSizes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxFileBytes) return;
    QXmlStreamReader xml(&f);
    // Collected apart from the shared table, so that a malformed file changes no known size.
    QHash<QString, QPair<double, double>> read;
    int depth = 0;
    while (!xml.atEnd()) {
        QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) --depth;
        if (token != QXmlStreamReader::StartElement) continue;
        // Every failure in this function is silent; the ids it would have added are then unknown,
        // and templates naming them report that themselves.
        if (++depth > kMaxDepth) return;
        if (depth != 2 || xml.name() != QLatin1String("Paper-size")) continue;
        const QXmlStreamAttributes a = xml.attributes();
        double w = 0, h = 0;
        const QString id = a.value("id").toString();
        if (!id.isEmpty() && id.size() <= kMaxTextLength && parseLength(a.value("width"), w) &&
            parseLength(a.value("height"), h) && w > 0 && h > 0)
            read.insert(id, {w, h});
    }
    if (xml.hasError()) return;
    for (auto it = read.cbegin(); it != read.cend(); ++it)
        paperSizes().insert(it.key(), it.value());
}

} // namespace

void readLabelTemplateFile(const char* path, LabelTemplateSet& set) {
    readFile(QString::fromLocal8Bit(path ? path : ""), set);
}

std::vector<std::string> labelTemplateFolders() {
    QStringList bases;
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty()) home = QDir::homePath() + "/.local/share";
    bases << home;
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty()) dirs = QStringLiteral("/usr/local/share:/usr/share");
    // Empty entries, as in "/a::/b", are skipped.
    for (const QString& d : dirs.split(':', Qt::SkipEmptyParts))
        bases << d;
    std::vector<std::string> folders;
    QSet<QString> seen;
    for (const QString& b : bases) {
        // Cleaning makes "/usr/share/" and "/usr/share" give the same folder, so it is listed
        // once. The list also holds folders that do not exist.
        const QString folder = QDir::cleanPath(b + "/libglabels-3.0/templates");
        if (seen.contains(folder)) continue;
        seen.insert(folder);
        folders.push_back(folder.toStdString());
    }
    return folders;
}

LabelTemplateSet readInstalledLabelTemplates() {
    LabelTemplateSet set;
    QSet<QString> names;
    QStringList files;
    // The first pass reads the paper sizes of all folders and just notes the template files. They
    // are read after it, because a template may name a paper that a later folder defines.
    for (const std::string& folder : labelTemplateFolders()) {
        QDir dir(QString::fromStdString(folder));
        if (!dir.exists()) continue;
        if (dir.exists("paper-sizes.xml")) readPaperSizes(dir.filePath("paper-sizes.xml"));
        // The pattern also matches paper-sizes.xml, which readFile passes over unless its root is
        // a template list. Sorting by name makes the order the same on each run.
        for (const QString& name : dir.entryList({"*.xml"}, QDir::Files, QDir::Name)) {
            if (names.contains(name)) continue;
            names.insert(name);
            files << dir.filePath(name);
        }
    }
    for (const QString& f : files)
        readFile(f, set);
    return set;
}
