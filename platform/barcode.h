// Postal bar codes: the encoder behind the platform. The application asks for the bars of a
// symbol as letters (F full, A ascender, D descender, T tracker) and draws them itself at the
// postal service's own dimensions; no encoder header reaches the application.
#pragma once

enum PostalSymbology {
    POSTAL_IMB = 1,       // USPS Intelligent Mail barcode: "TRACKING20" or "TRACKING20-ROUTING"
    POSTAL_RM4SCC = 2,    // Royal Mail 4-State Customer Code: the postcode, letters and digits
    POSTAL_KIX = 3,       // PostNL KIX: postcode, house number, "X" and the addition
    POSTAL_JAPANPOST = 4, // Japan Post customer bar code: postcode digits and block numbers
};

// The bars of data in symbology as letters into bars (NUL-terminated); the number of bars,
// or -1 with the encoder's reason in error when the data cannot be encoded.
int PostalEncode(int symbology, const char* data, char* bars, int barsSize, char* error,
                 int errorSize);
