/*
 * Finds the file a PDF is to be written to and remembers its folder. The save dialog opens on the
 * folder held in memory, else the one in the profile, else the documents folder, with a free name
 * already filled in. An accepted file's folder goes to both memory and profile, so later questions
 * in this run and the next start there; a cancel leaves the caller's path and the profile as they
 * were.
 */
#include "print/pdfoutput.h"

#include "common/state.h"
#include "platform/commdlg_file.h"
#include "platform/commdlg_print.h"
#include "platform/print.h"
#include "platform/profilelock.h"
#include "platform/window.h"
#include "print/calibration.h"
#include "print/jobsplit.h"
#include "print/postal.h"
#include "print/printer.h"
#include "common/int16.h"
#include "common/safetext.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <strings.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

bool askPdfOutput = false;

namespace {

FixedText<4096> lastPdfFolder;

} // namespace

bool askPdfFile(HWND owner, const char* baseName, const char* title, std::string& path) {
    // A folder that has gone since is not offered again.
    if (lastPdfFolder.empty() || !std::filesystem::is_directory(lastPdfFolder.c_str())) {
        char stored[4096];
        GetPrivateProfileString(PROFILE_SECTION, keys::lastPdfFolder.name, "", stored,
                                sizeof stored, PROFILE_FILE);
        if (stored[0] && std::filesystem::is_directory(stored))
            lastPdfFolder = stored;
        else {
            GetDocumentsFolder(stored, sizeof stored);
            lastPdfFolder = stored;
        }
    }
    std::string folder = lastPdfFolder.c_str();
    std::string base = baseName;
    std::string name = base + ".pdf";
    // With X.pdf and X-2.pdf taken, the name offered is X-3.pdf. The search gives up after 9999,
    // and the dialog's own overwrite question covers a name that is taken.
    for (int k = 2; k < 10000 && std::filesystem::exists(folder + "/" + name); ++k)
        name = base + "-" + std::to_string(k) + ".pdf";
    char file[4096];
    std::snprintf(file, sizeof file, "%s", name.c_str());
    OPENFILENAME ofn{};
    ofn.lStructSize = 76;
    ofn.hwndOwner = owner;
    ofn.hInstance = appInstance;
    // The literal's hidden ending zero follows the written one, and the two together end the
    // filter list.
    ofn.lpstrFilter = "PDF documents (*.pdf)\0*.pdf\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = folder.c_str();
    ofn.lpstrTitle = title;
    ofn.lpstrDefExt = "pdf";
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (!GetSaveFileName(&ofn)) return false;
    path = file;
    std::string dir = std::filesystem::path(path).parent_path().string();
    // A path without a folder part leaves the remembered folder alone.
    if (!dir.empty()) {
        lastPdfFolder = dir.c_str();
        WritePrivateProfileString(PROFILE_SECTION, keys::lastPdfFolder.name, dir.c_str(),
                                  PROFILE_FILE);
    }
    return true;
}

bool choosePdfOutput(HWND owner, std::string& path) {
    return askPdfFile(owner, "PRNCDLG", "Save the Labels As", path);
}
