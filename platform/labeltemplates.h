// The desktop's label template database: the XML template files that the label template
// package installs in the XDG data folders (libglabels-3.0/templates), read into plain records.
#pragma once

#include <string>
#include <vector>

// One template as its file describes it. Lengths are in points (1/72 in), converted exactly
// from the units the file writes; unit names the unit of the label's own size ("in", "mm",
// "cm", "pt" or "pc").
struct LabelTemplate {
    std::string brand;
    std::string part;
    std::string description;
    std::string paper; // the paper id ("A4", "US-Letter", ...) or "Other"
    std::string unit;  // the label size's unit
    std::string equiv; // an alias: the part of the same brand it is sold as; nothing else set
    std::string file;  // the file it came from
    double paperWidth = 0, paperHeight = 0;
    // A rectangle in one simple grid: nx by ny labels of width x height, the first at (x0, y0)
    // from the paper's top left corner, dx and dy from one label to the next.
    bool rectangle = false;
    int layouts = 0; // the number of <Layout> grids of the label
    double width = 0, height = 0;
    int nx = 0, ny = 0;
    double x0 = 0, y0 = 0, dx = 0, dy = 0;
};

struct LabelTemplateSet {
    std::vector<LabelTemplate> templates;
    // One line per file or template left out because it could not be read: "FILE: why".
    std::vector<std::string> problems;
    // The lines of problems whose whole file was skipped (also in problems).
    std::vector<std::string> skippedFiles;
    int files = 0; // template files read
};

// Reads one template file into set: a file that is not well-formed XML (or too large, or nested
// too deeply) adds nothing but a problem line; a template whose figures are out of range is
// left out with a problem line. Files whose root is not a template list are ignored.
void readLabelTemplateFile(const char* path, LabelTemplateSet& set);
// Reads every *.xml file of each libglabels-3.0/templates folder under $XDG_DATA_HOME and
// $XDG_DATA_DIRS (the freedesktop defaults when unset), the first folder's file winning over a
// file of the same name further on. Paper ids come from paper-sizes.xml where one is there.
LabelTemplateSet readInstalledLabelTemplates();
// The folders readInstalledLabelTemplates looks in, in its order.
std::vector<std::string> labelTemplateFolders();
