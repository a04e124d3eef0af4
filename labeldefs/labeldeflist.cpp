// The Label dialog's list of stored definitions.
#include "labeldefs/labeldefs.h"

#include "platform/platform.h"

int fillLabelDefList(HWND dialog, int listId) {
    const int tabStops[1] = {10};
    SendDlgItemMessage(dialog, listId, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(tabStops));
    SendDlgItemMessage(dialog, listId, LB_RESETCONTENT, 0, 0);
    // With no keys, loadLabelDefs returns without emptying labelDefs, so records left from an
    // earlier load must not be listed.
    if (profileHasKeys == 0) return 1;
    for (const LabelDefRecord& d : labelDefs) {
        if (d.brand.empty()) break;
        // The display number ending the line is what applyLabelDef and onDelete read back to find
        // its definition.
        std::string line = formatLabelDefLine(d);
        SendDlgItemMessage(dialog, listId, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    }
    return 1;
}
