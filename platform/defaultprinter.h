// The default printer entry ("device name,driver,port") when win.ini does not name one.
#pragma once

#include <string>

// Fills entry and returns true when the platform has a printer to offer.
bool platformDefaultDeviceEntry(std::string& entry);
// Whether CUPS names a default queue.
bool platformHasDefaultQueue();
