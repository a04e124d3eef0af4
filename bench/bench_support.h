// What the benchmarks share: the peak memory of a process, the names that make up their
// address files, and the timed load of a file into the address selection window.
#pragma once

#include "addresses/addrselect.h"
#include "common/state.h"
#include "platform/platform.h"
#include "resources/resource_ids.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <sys/resource.h>

namespace bench {

// The most memory the process (or its finished children) held, in KB.
inline long peakKb(int who = RUSAGE_SELF) {
    rusage u{};
    getrusage(who, &u);
    return u.ru_maxrss;
}

inline const char* const firstNames[] = {"Anna",   "Bernd", "Chloé", "David", "Emil", "Frida",
                                         "Gustav", "Hanna", "Ivo",   "Jana",  "Karl", "Lena",
                                         "Marta",  "Nils",  "Olga",  "Paul"};
inline const char* const streets[] = {"Harbour Road", "Oak Lane", "Elm Street",
                                      "Hauptstraße",  "Mill Way", "Kings Row"};
inline const char* const towns[] = {"Springfield", "Dunedin", "München", "Leeds",
                                    "Bordeaux",    "Uppsala", "Graz",    "Porto"};

// Opens path in the address selection window as File, Open does (WM_CREATE lays the window out,
// loads the file into the list and counts it; then the list is shown and painted once), and
// prints the time, the entries, the first entry and the peak memory before and after.
inline void timeSelectionWindowLoad(const char* path) {
    long before = peakKb();
    addressFilePath = path;
    addressFileOpen = 1;
    QElapsedTimer t;
    t.start();
    HWND window = CreateWindow(ADDRSELECT_CLASS, ADDRSELECT_TITLE,
                               WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, 10, 40, 720, 540,
                               nullptr, nullptr, appInstance, nullptr);
    double loadSec = t.elapsed() / 1000.0;
    UpdateWindow(window);
    QCoreApplication::processEvents();
    double shownSec = t.elapsed() / 1000.0;
    HWND list = GetDlgItem(window, IDC_ADDRESS_LIST);
    long count = static_cast<long>(SendMessage(list, LB_GETCOUNT, 0, 0));
    char first[1100] = {};
    SendMessage(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(first));
    std::printf("load into the list: %.2f s (%.2f s with the first paint), %ld entries\n", loadSec,
                shownSec, count);
    std::printf("first entry: %s\n", first);
    std::printf("peak memory: %.1f MB before the load, %.1f MB after\n", before / 1024.0,
                peakKb() / 1024.0);
    DestroyWindow(window);
}

} // namespace bench
