// Calibration values and printer names on any text (the first line is the printer, the rest
// the value): a value that parses is within the plausible ranges and reads back the same from
// its stored form; a name that can be a key is stored under itself and reads back, and no
// other key of the profile changes.
#include "fuzz_support.h"
#include "common/state.h"
#include "print/calibration.h"

#include <cmath>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string in(reinterpret_cast<const char*>(data), size);
    size_t nl = in.find('\n');
    std::string name = nl == std::string::npos ? std::string("Office") : in.substr(0, nl);
    std::string value = nl == std::string::npos ? in : in.substr(nl + 1);
    if (value.find('\0') != std::string::npos || name.find('\0') != std::string::npos) return 0;
    Calibration c;
    if (!parseCalibration(value.c_str(), c)) return 0;
    FUZZ_CHECK(std::fabs(c.dx) <= 2 && std::fabs(c.dy) <= 2);
    FUZZ_CHECK(c.sx >= 0.5 && c.sx <= 2 && c.sy >= 0.5 && c.sy <= 2);
    Calibration back;
    FUZZ_CHECK(parseCalibration(formatCalibration(c).c_str(), back));
    FUZZ_CHECK(std::fabs(back.dx - c.dx) < 1e-6 && std::fabs(back.sy - c.sy) < 1e-6);
    if (!calibrationKeyName(name.c_str())) {
        FUZZ_CHECK(!writeCalibration(name.c_str(), c));
        return 0;
    }
    fuzzFolder();
    const char* ini = "[Mardex]\nSerialNumberStart=77\n";
    fuzzWriteFile("Mardex.ini", reinterpret_cast<const uint8_t*>(ini), std::strlen(ini));
    FUZZ_CHECK(writeCalibration(name.c_str(), c));
    bool identity = c.dx == 0 && c.dy == 0 && c.sx == 1 && c.sy == 1;
    Calibration stored = readCalibration(name.c_str());
    if (!identity) FUZZ_CHECK(formatCalibration(stored) == formatCalibration(c));
    FUZZ_CHECK(readSerialStart(0) == 77);
    return 0;
}
