// Everything the application may call. Application files include this header and nothing of Qt.
#pragma once

#include "platform/types.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/files.h"
#include "platform/app.h"
#include "platform/window.h"
#include "platform/resource.h"
#include "platform/help.h"
#include "platform/commdlg_file.h"
// Services added by later work are included here as they land.
#include "platform/gdi.h"
