// Signed 16-bit arithmetic as the program's formulas need it: products keep their low 16 bits,
// divisions truncate toward zero, and a division by zero gives 0 instead of a crash.
#pragma once

#include <cstdint>

inline int16_t to16(long v) { return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF)); }
inline int16_t mul16(int a, int b) { return to16(static_cast<long>(a) * static_cast<long>(b)); }
inline int16_t add16(int a, int b) { return to16(static_cast<long>(a) + b); }
inline int16_t sub16(int a, int b) { return to16(static_cast<long>(a) - b); }
inline int16_t div16(int a, int b) {
    if (b == 0) return 0;
    return to16(static_cast<long>(a) / b); // C++ division truncates toward zero
}

// The standard text-to-integer conversion: leading blanks and tabs (and other white space)
// skipped, an optional sign, decimal digits up to the first other character; the result kept
// to 16 bits.
inline int16_t textToInt16(const char* s) {
    if (!s) return 0;
    while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r' || *s == '\v' || *s == '\f')
        ++s;
    bool negative = false;
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    unsigned long v = 0;
    while (*s >= '0' && *s <= '9') {
        v = v * 10 + static_cast<unsigned long>(*s++ - '0');
        v &= 0xFFFFFFFFul;
    }
    long r = static_cast<long>(v & 0xFFFF);
    return to16(negative ? -r : r);
}
