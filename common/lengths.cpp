// Exact lengths: decimal texts read digit by digit, never through binary fractions.
#include "common/lengths.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>

Length parseLength(const char* text, Length unit, int* places) {
    if (places) *places = 0;
    if (!text) return 0;
    const char* p = text;
    while (*p && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    const char* number = p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // The value as digits / 10^scale, with digits kept to 18 places.
    int64_t digits = 0;
    int scale = 0, count = 0, after = 0;
    bool seen = false, point = false;
    for (;; ++p) {
        if (*p == '.' && !point) {
            point = true;
            continue;
        }
        if (!std::isdigit(static_cast<unsigned char>(*p))) break;
        seen = true;
        if (point) ++after;
        if (count < 18) {
            digits = digits * 10 + (*p - '0');
            if (digits) ++count;
            if (point) ++scale;
        } else if (!point) {
            return 0; // a length past any paper
        }
    }
    if (!seen) return 0;
    if (places) *places = after;
    if ((*p == 'e' || *p == 'E') &&
        (std::isdigit(static_cast<unsigned char>(p[1])) ||
         ((p[1] == '-' || p[1] == '+') && std::isdigit(static_cast<unsigned char>(p[2]))))) {
        double v = std::strtod(number, nullptr) * static_cast<double>(unit);
        return std::isfinite(v) && std::fabs(v) < 9e18 ? static_cast<Length>(std::llround(v)) : 0;
    }
    // digits x unit / 10^scale, rounded half away from zero, in 128 bits. Zeros after the
    // point count in scale without limit: below 10^-36 of a unit (digits x unit stays under
    // 10^36 for any unit below 10^18) the value rounds to 0, and 10^scale would not fit.
    if (scale > 36) return 0;
    __int128 v = static_cast<__int128>(digits) * unit;
    __int128 div = 1;
    for (int k = 0; k < scale; ++k)
        div *= 10;
    __int128 q = (v + div / 2) / div;
    if (q > static_cast<__int128>(INT64_MAX)) return 0;
    Length r = static_cast<Length>(q);
    return negative ? -r : r;
}

long lengthToDevice(Length v, int dpi) {
    // A place on a page times a resolution fits in 64 bits; only a figure beyond any paper
    // needs the wide product.
    long long p = 0;
    if (!__builtin_mul_overflow(static_cast<long long>(v), static_cast<long long>(dpi), &p) &&
        p > LLONG_MIN / 2 && p < LLONG_MAX / 2) {
        const long long half = LENGTH_PER_INCH / 2;
        return static_cast<long>(p >= 0 ? (p + half) / LENGTH_PER_INCH
                                        : -((-p + half) / LENGTH_PER_INCH));
    }
    __int128 n = static_cast<__int128>(v) * dpi;
    __int128 half = LENGTH_PER_INCH / 2;
    __int128 q = n >= 0 ? (n + half) / LENGTH_PER_INCH : -((-n + half) / LENGTH_PER_INCH);
    return static_cast<long>(q);
}

double lengthToPoints(Length v) { return static_cast<double>(v) * 72.0 / LENGTH_PER_INCH; }
double lengthToInches(Length v) { return static_cast<double>(v) / LENGTH_PER_INCH; }

Length layoutFigure(const char* text, bool haveExact, Length exact) {
    int places = 0;
    Length said = parseLength(text, LENGTH_PER_INCH, &places);
    if (!haveExact) return said;
    Length step = LENGTH_PER_INCH;
    for (int k = 0; k < places && step > 1; ++k)
        step /= 10;
    // The text is the figure cut or rounded to its places: it stands for the figure.
    Length diff = said > exact ? said - exact : exact - said;
    return diff < step ? exact : said;
}
