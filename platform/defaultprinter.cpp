#include "platform/defaultprinter.h"

// Without a printing service every system still has the built-in PDF printer.
bool platformDefaultDeviceEntry(std::string& entry) {
    entry = "PDF,MARDEXPDF,FILE:";
    return true;
}
