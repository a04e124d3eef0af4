// Postal bar codes from libzint: the symbol is encoded and laid out as vector rectangles, and
// each rectangle is read back as one bar by where it starts and ends against the symbol's full
// height.
#include "platform/barcode.h"

#include <zint.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

int zintSymbology(int symbology) {
    switch (symbology) {
    case POSTAL_IMB: return BARCODE_USPS_IMAIL;
    case POSTAL_RM4SCC: return BARCODE_RM4SCC;
    case POSTAL_KIX: return BARCODE_KIX;
    case POSTAL_JAPANPOST: return BARCODE_JAPANPOST;
    }
    return 0;
}

int failWith(char* error, int errorSize, const char* text) {
    if (error && errorSize > 0) std::snprintf(error, errorSize, "%s", text);
    return -1;
}

} // namespace

int PostalEncode(int symbology, const char* data, char* bars, int barsSize, char* error,
                 int errorSize) {
    if (error && errorSize > 0) error[0] = 0;
    int type = zintSymbology(symbology);
    if (!type || !data || !bars || barsSize < 1) return failWith(error, errorSize, "no such code");
    zint_symbol* symbol = ZBarcode_Create();
    if (!symbol) return failWith(error, errorSize, "out of memory");
    symbol->symbology = type;
    symbol->input_mode = DATA_MODE;
    symbol->output_options |= COMPLIANT_HEIGHT;
    int rc = ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(data),
                             static_cast<int>(std::strlen(data)));
    if (rc < ZINT_ERROR) rc = ZBarcode_Buffer_Vector(symbol, 0);
    if (rc >= ZINT_ERROR || !symbol->vector || symbol->width < 1) {
        std::string reason = symbol->errtxt;
        ZBarcode_Delete(symbol);
        return failWith(error, errorSize, reason.empty() ? "cannot encode" : reason.c_str());
    }
    // Bars sit on every other module; a bar touching the top of the symbol has an ascender,
    // one touching its bottom a descender.
    const float module = symbol->vector->width / static_cast<float>(symbol->width);
    const float height = symbol->vector->height;
    const float slack = module * 0.01f;
    std::string states((symbol->width + 1) / 2, ' ');
    for (zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next) {
        long column = std::lround(r->x / module) / 2;
        if (column < 0 || column >= static_cast<long>(states.size())) continue;
        bool top = r->y <= slack;
        bool bottom = r->y + r->height >= height - slack;
        states[column] = top && bottom ? 'F' : top ? 'A' : bottom ? 'D' : 'T';
    }
    ZBarcode_Delete(symbol);
    if (states.find(' ') != std::string::npos)
        return failWith(error, errorSize, "the encoder left a bar out");
    if (static_cast<int>(states.size()) >= barsSize)
        return failWith(error, errorSize, "too many bars");
    std::memcpy(bars, states.c_str(), states.size() + 1);
    return static_cast<int>(states.size());
}
