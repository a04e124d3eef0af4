// Character sets on the toolkit's string decoders.
#include "platform/textcodec.h"

#include <QByteArray>
#include <QStringDecoder>

#include <algorithm>
#include <strings.h>

struct TextDecoderObject {
    QStringDecoder decoder; // keeps the start of a character cut by the end of a block
};

namespace {

// Names that programs use for Windows-1252 text.
bool isWestern(const char* name) {
    for (const char* n : {"ISO-8859-1", "ISO8859-1", "ISO_8859-1", "LATIN1", "LATIN-1", "L1",
                          "US-ASCII", "ASCII", "ANSI_X3.4-1968", "CP819", "IBM819"})
        if (strcasecmp(name, n) == 0) return true;
    return false;
}

} // namespace

HTEXTDECODER CreateTextDecoder(LPCSTR charset) {
    if (!charset || !*charset) return nullptr;
    const char* name = isWestern(charset) ? "windows-1252" : charset;
    auto* d = new TextDecoderObject{QStringDecoder(name)};
    if (!d->decoder.isValid()) {
        delete d;
        return nullptr;
    }
    return d;
}

BOOL DecodeText(HTEXTDECODER d, const char* bytes, size_t count, std::string& out) {
    if (!d) return FALSE;
    QString text = d->decoder.decode(QByteArrayView(bytes, static_cast<qsizetype>(count)));
    QByteArray utf8 = text.toUtf8();
    out.append(utf8.constData(), static_cast<size_t>(utf8.size()));
    return d->decoder.hasError() ? FALSE : TRUE;
}

void DestroyTextDecoder(HTEXTDECODER d) { delete d; }

BOOL TextToUtf8(LPCSTR charset, const char* bytes, size_t count, std::string& out) {
    HTEXTDECODER d = CreateTextDecoder(charset);
    if (!d) return FALSE;
    BOOL ok = DecodeText(d, bytes, count, out);
    DestroyTextDecoder(d);
    return ok;
}

int DetectUtf16Order(const char* bytes, size_t count) {
    size_t n = std::min<size_t>(count, 4096) & ~size_t(1);
    if (n < 8) return 0;
    size_t zeroEven = 0, zeroOdd = 0;
    for (size_t i = 0; i < n; i += 2) {
        zeroEven += bytes[i] == 0;
        zeroOdd += bytes[i + 1] == 0;
    }
    size_t units = n / 2;
    // Text mostly of ASCII has a zero in one half of nearly every unit and in the other half
    // of none; binary data has zeros in both or scattered.
    if (zeroEven * 10 >= units * 3 && zeroOdd * 50 <= units) return 1;
    if (zeroOdd * 10 >= units * 3 && zeroEven * 50 <= units) return 2;
    return 0;
}
