/*
 * Empties the globals that the modules share, then fills them from the profile. A restart in the
 * same process needs resetSessionState before loadStartupSettings, since the other order would
 * wipe the font and label definitions just loaded.
 */
#include "shell/session.h"

#include "addresses/addredit.h"
#include "addresses/addrfile.h"
#include "labeldefs/labeldefs.h"
#include "platform/globalmem.h"
#include "print/postal.h"
#include "print/printer.h"
#include "sheet/sheet.h"
#include "common/state.h"

void resetSessionState() {
    forgetLastAddress();
    // What the run allocated.
    freeLabelDefs();
    // The handle is cleared after the delete, so a second call does not delete the font twice.
    if (printerFont) DeleteObject(printerFont);
    printerFont = nullptr;
    printerFontDpi = printerFontTenths = 0;
    // Both blocks are freed before the assignment below overwrites their handles, which would
    // otherwise leak them.
    if (printerSetup.hDevMode) GlobalFree(printerSetup.hDevMode);
    if (printerSetup.hDevNames) GlobalFree(printerSetup.hDevNames);
    printerSetup = PrinterSetup();
    releaseAllCellLines();
    for (LabelCell& c : cellTable)
        c.lineCount = 0;

    // The values every module starts a run with.
    labelDefCount = 0;
    currentDefNumber = 0;
    editedDef = LabelDefRecord();
    savedLayout = LabelLayout();
    addressFileOpen = 0;
    addressFilePath.clear();
    addressesSelected = 0;
    addressesToPrint = 0;
    startLabelIndex = 0;
    multiLabelMode = 0;
    replicateMode = 0;
    singleCellIndex = 0;
    lastLineCount = 0;
    maxLineCount = 0;
    serialIncrement = 0;
    chosenFont = LOGFONT{};
    chosenFontTenths = 0;
    chosenColor = 0;
    helpContext = 0;
}

void loadStartupSettings() {
    loadSettings();
    loadChosenFont();
    loadBarCodeSettings();
    loadLabelDefs();
    useDefaultMargins();
}
