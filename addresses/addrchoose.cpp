// Choosing the address file: the common File Open dialog with the file types of string 94,
// starting in the system folder, and a hook that takes every name the dialog accepts.
#include "addresses/addrfile.h"

#include "common/dialogs.h"
#include "platform/commdlg_file.h"
#include "resources/resource_ids.h"
#include "common/state.h"

#include <cstring>
#include <string>
#include <vector>

namespace {
// The folder of the last address file chosen in this run; the dialog opens there next time.
std::string lastFolder;
} // namespace

int chooseAddressFile(HWND owner) {
    addressFilePath.clear();
    char directory[256];
    std::memset(directory, 0, sizeof directory);
    GetSystemDirectory(directory, sizeof directory);
    std::string startIn = lastFolder.empty() ? std::string(directory) : lastFolder;

    char filter[512];
    std::memset(filter, 0, sizeof filter);
    int length = LoadString(appInstance, IDS_ADDRESS_FILTER, filter, 256);
    if (length <= 0) {
        showErrorString(IDS_FILTER_MISSING);
        return 0;
    }
    // CSV lists and vCard contacts follow the three types of string 94, with the same separator.
    char more[256] = {};
    int extra = LoadString(appInstance, IDS_ADDRESS_FILTER_MORE, more, sizeof more);
    if (extra > 0 && more[extra - 1] == filter[length - 1]) {
        std::memcpy(filter + length, more, static_cast<size_t>(extra));
        length += extra;
    }
    // The last character is the separator; each one becomes the zero between the pairs.
    char separator = filter[length - 1];
    for (int i = 0; i < length; ++i)
        if (filter[i] == separator) filter[i] = 0;

    // The name buffer has room for any path the system opens, so a long path is taken whole.
    std::vector<char> file(addressFilePath.capacity, 0);
    char title[256];
    std::memset(title, 0, sizeof title);
    static FARPROC hook = nullptr;
    if (!hook) hook = MakeProcInstance(reinterpret_cast<FARPROC>(FILEOPENHOOKPROC), appInstance);

    OPENFILENAME ofn;
    std::memset(&ofn, 0, sizeof ofn);
    ofn.lStructSize = 72;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter;
    ofn.lpstrCustomFilter = nullptr;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = sizeof title;
    ofn.lpstrInitialDir = startIn.c_str();
    ofn.lpstrTitle = nullptr;
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_ENABLEHOOK;
    ofn.lpfnHook = reinterpret_cast<OFNHOOKPROC_T>(hook);
    ofn.lpTemplateName = "FileOpen";

    BOOL chosen = GetOpenFileName(&ofn);
    if (chosen) {
        addressFilePath = file.data();
        addressFileOpen = 1;
        std::string path = file.data();
        size_t slash = path.find_last_of('/');
        if (slash != std::string::npos) lastFolder = path.substr(0, slash == 0 ? 1 : slash);
    } else {
        addressFileOpen = 0;
    }
    return chosen;
}

UINT FILEOPENHOOKPROC(HWND, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) return 1;
    // Every file name the dialog accepts is taken (fileOkMessage answers 0 like the rest).
    return 0;
}
