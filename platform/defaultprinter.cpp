#include "platform/defaultprinter.h"
#include "platform/print.h"

#include <QCoreApplication>
#include <QPrinterInfo>

// The CUPS default queue when there is one, else the built-in PDF printer, which every system
// has.
bool platformDefaultDeviceEntry(std::string& entry) {
    if (QCoreApplication::instance()) {
        QString queue = QPrinterInfo::defaultPrinterName();
        if (!queue.isEmpty()) {
            entry = queue.toStdString() + "," CUPS_PRINTER_DRIVER "," CUPS_PRINTER_PORT;
            return true;
        }
    }
    entry = PDF_PRINTER_DEVICE "," PDF_PRINTER_DRIVER "," PDF_PRINTER_PORT;
    return true;
}

bool platformHasDefaultQueue() {
    return QCoreApplication::instance() && !QPrinterInfo::defaultPrinterName().isEmpty();
}
