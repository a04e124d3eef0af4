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

// The file types of the dialog as its filter wants them (pairs ended by zeros, the list by two):
// every kind of address file at once first, then each kind (the three types of string 94, CSV
// lists and vCard contacts), and every file last; all with the separator of string 94. False
// when string 94 is missing.
bool addressFilter(std::string& filter) {
    char types[512];
    std::memset(types, 0, sizeof types);
    int length = LoadString(appInstance, IDS_ADDRESS_FILTER, types, 256);
    if (length <= 0) return false;
    char separator = types[length - 1];
    char any[256] = {}, more[256] = {};
    int anyLength = LoadString(appInstance, IDS_ADDRESS_FILTER_ANY, any, sizeof any);
    int moreLength = LoadString(appInstance, IDS_ADDRESS_FILTER_MORE, more, sizeof more);
    filter = anyLength > 0 && any[anyLength - 1] == separator ? any : "";
    std::string allFiles;
    auto addPairs = [&](const char* list) {
        std::string text = list;
        for (size_t at = 0; at < text.size();) {
            size_t a = text.find(separator, at);
            if (a == std::string::npos) break;
            size_t b = text.find(separator, a + 1);
            if (b == std::string::npos) break;
            std::string pair = text.substr(at, b + 1 - at);
            if (text.compare(a + 1, b - a - 1, "*.*") == 0)
                allFiles += pair;
            else
                filter += pair;
            at = b + 1;
        }
    };
    addPairs(types);
    if (moreLength > 0 && more[moreLength - 1] == separator) addPairs(more);
    filter += allFiles;
    // Each separator becomes the zero between the pairs; the list ends in two zeros.
    for (char& c : filter)
        if (c == separator) c = 0;
    filter.push_back(0);
    return true;
}

} // namespace

int chooseAddressFile(HWND owner) {
    addressFilePath.clear();
    char directory[256];
    std::memset(directory, 0, sizeof directory);
    GetSystemDirectory(directory, sizeof directory);
    std::string startIn = lastFolder.empty() ? std::string(directory) : lastFolder;
    std::string filter;
    if (!addressFilter(filter)) {
        showErrorString(IDS_FILTER_MISSING);
        return 0;
    }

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
    ofn.lpstrFilter = filter.c_str();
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
