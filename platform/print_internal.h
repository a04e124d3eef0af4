// Inside the platform only: the printer targets behind CreateDC.
#pragma once

#include "platform/gdi_internal.h"
#include "platform/print.h"

#include <QPageSize>

#include <memory>

std::unique_ptr<DcTarget> makePdfTarget(const DEVMODE* init);
// Null when the queue is not known to CUPS.
std::unique_ptr<DcTarget> makeCupsTarget(const char* queue, const DEVMODE* init);
std::unique_ptr<DcTarget> makeRecordTarget(const char* device, const char* port);

// The paper of a DEVMODE (Letter when it names none).
QPageSize printPageSize(const DEVMODE* init);
// Its resolution across, or def when it names none.
int printResolution(const DEVMODE* init, int def);
// Makes a file written through a private temporary name readable as the umask allows.
void printApplyUmask(const QString& path);
