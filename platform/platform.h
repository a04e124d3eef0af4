// Every service the application calls. Application files include this header (or one of the
// headers it gathers) and nothing of Qt. The other headers of platform/ are the platform's own
// (*_internal.h, *_qt.h, defaultprinter.h) or serve tests (testseam.h, recorddc.h).
#pragma once

#include "platform/types.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/profilelock.h"
#include "platform/files.h"
#include "platform/globalmem.h"
#include "platform/app.h"
#include "platform/window.h"
#include "platform/resource.h"
#include "platform/help.h"
#include "platform/commdlg_file.h"
#include "platform/gdi.h"
#include "platform/print.h"
#include "platform/commdlg_print.h"
#include "platform/textcodec.h"
