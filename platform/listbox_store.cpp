// The entries of a list box and the list's order (see listbox_store.h).
#include "platform/listbox_store.h"

#include <QChar>
#include <QString>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// The order of a sorted list: alphabetical without regard to case for every letter, accented
// letters beside their base letter (É with E, Å with A, ß as ss), other characters by code
// point. Texts that differ only in accents stand unaccented first; texts that differ only in
// case stand in the order they came.
//
// Each character has a primary weight (its base letter in lower case; up to two for ß, æ, œ;
// none for a combining accent) and a secondary one (the character in lower case, accent kept).
// Texts compare by their primary weights first, then by their secondary ones.
struct Weights {
    uint32_t first = 0, second = 0; // primary weights, 0 for none
    uint32_t secondary = 0;
};

// Letters that have no decomposition into a base letter and an accent.
struct ExtraFold {
    char16_t letter, first, second;
};
const ExtraFold extraFolds[] = {
    {u'ß', u's', u's'}, {u'ẞ', u's', u's'}, {u'æ', u'a', u'e'}, {u'Æ', u'a', u'e'},
    {u'œ', u'o', u'e'}, {u'Œ', u'o', u'e'}, {u'ø', u'o', 0},    {u'Ø', u'o', 0},
    {u'đ', u'd', 0},    {u'Đ', u'd', 0},    {u'ð', u'd', 0},    {u'Ð', u'd', 0},
    {u'ħ', u'h', 0},    {u'Ħ', u'h', 0},    {u'ł', u'l', 0},    {u'Ł', u'l', 0},
    {u'ı', u'i', 0},    {u'ŧ', u't', 0},    {u'Ŧ', u't', 0},
};

// Accents are taken off Latin and Greek letters only (in Cyrillic, Й and Ё are letters of
// their own to many readers).
bool takesAccentsOff(uint32_t c) {
    return (c >= 0xC0 && c < 0x250) || (c >= 0x370 && c < 0x400) || (c >= 0x1E00 && c < 0x2000);
}

// The weights of every character of the Basic Multilingual Plane, made once from Qt's
// character tables: first | second << 16, and the secondary weight.
struct WeightTable {
    std::vector<uint32_t> primary;
    std::vector<char16_t> secondary;
    WeightTable() : primary(0x10000), secondary(0x10000) {
        for (uint32_t c = 0; c < 0x10000; ++c) {
            char32_t folded = QChar::toCaseFolded(static_cast<char32_t>(c));
            secondary[c] = static_cast<char16_t>(folded < 0x10000 ? folded : c);
            uint32_t base = c;
            if (QChar::category(static_cast<char32_t>(c)) == QChar::Mark_NonSpacing) {
                primary[c] = 0; // a combining accent weighs only in the second round
                continue;
            }
            while (takesAccentsOff(base) &&
                   QChar::decompositionTag(static_cast<char32_t>(base)) == QChar::Canonical) {
                QString d = QChar::decomposition(static_cast<char32_t>(base));
                if (d.isEmpty() || d[0].unicode() == base) break;
                base = d[0].unicode();
            }
            char32_t first = QChar::toCaseFolded(static_cast<char32_t>(base)), second = 0;
            for (const ExtraFold& e : extraFolds)
                if (e.letter == c) first = e.first, second = e.second;
            primary[c] = first < 0x10000 ? static_cast<uint32_t>(first | second << 16) : c;
        }
    }
};

const WeightTable& weightTable() {
    static const WeightTable table;
    return table;
}

// The next character of UTF-8 text at p (moved past it); a byte that starts no valid
// character stands for itself above the last code point.
uint32_t nextChar(const unsigned char*& p, const unsigned char* end) {
    unsigned char c = *p++;
    if (c < 0x80) return c;
    int need = c >= 0xC2 && c <= 0xDF   ? 1
               : c >= 0xE0 && c <= 0xEF ? 2
               : c >= 0xF0 && c <= 0xF4 ? 3
                                        : -1;
    uint32_t v = need == 1 ? c & 0x1F : need == 2 ? c & 0x0F : c & 0x07;
    if (need < 0 || end - p < need) return 0x110000 + c;
    for (int k = 0; k < need; ++k) {
        if ((p[k] & 0xC0) != 0x80) return 0x110000 + c;
        v = v << 6 | (p[k] & 0x3F);
    }
    // Overlong forms and surrogates are no characters.
    if ((need == 2 && (v < 0x800 || (v >= 0xD800 && v <= 0xDFFF))) ||
        (need == 3 && (v < 0x10000 || v > 0x10FFFF)))
        return 0x110000 + c;
    p += need;
    return v;
}

Weights weightsOf(uint32_t c) {
    Weights w;
    if (c < 0x10000) {
        const WeightTable& t = weightTable();
        w.first = t.primary[c] & 0xFFFF;
        w.second = t.primary[c] >> 16;
        w.secondary = t.secondary[c];
    } else if (c <= 0x10FFFF) {
        w.first = w.secondary = QChar::toCaseFolded(static_cast<char32_t>(c));
    } else {
        w.first = w.secondary = c;
    }
    return w;
}

// Walks the primary weights of a text, or (secondary) its secondary ones; 0 at its end.
struct WeightCursor {
    const unsigned char *p, *end;
    bool secondary;
    uint32_t pending = 0;
    uint32_t next() {
        if (pending) return std::exchange(pending, 0);
        while (p < end) {
            Weights w = weightsOf(nextChar(p, end));
            if (secondary) return w.secondary;
            if (w.first == 0) continue;
            pending = w.second;
            return w.first;
        }
        return 0;
    }
};

int compareWeights(std::string_view a, std::string_view b, size_t from, bool secondary) {
    auto pa = reinterpret_cast<const unsigned char*>(a.data()),
         pb = reinterpret_cast<const unsigned char*>(b.data());
    WeightCursor x{pa + from, pa + a.size(), secondary}, y{pb + from, pb + b.size(), secondary};
    for (;;) {
        uint32_t u = x.next(), v = y.next();
        if (u != v) return u < v ? -1 : 1;
        if (u == 0) return 0;
    }
}

// Four bytes of a text's primary weights in UTF-8, from byte skip of them on, packed so that
// comparing the numbers compares the bytes (a text that ends pads with zeros, which sort first,
// as a shorter text does). UTF-8 keeps the order of what it encodes.
uint32_t weightBytes(std::string_view t, size_t skip) {
    unsigned char bytes[4] = {};
    size_t n = 0, seen = 0;
    auto take = [&](unsigned char b) {
        if (seen++ >= skip && n < 4) bytes[n++] = b;
    };
    auto put = [&](uint32_t w) {
        if (w < 0x80) {
            take(static_cast<unsigned char>(w));
        } else if (w < 0x800) {
            take(static_cast<unsigned char>(0xC0 | w >> 6));
            take(static_cast<unsigned char>(0x80 | (w & 0x3F)));
        } else if (w < 0x10000) {
            take(static_cast<unsigned char>(0xE0 | w >> 12));
            take(static_cast<unsigned char>(0x80 | (w >> 6 & 0x3F)));
            take(static_cast<unsigned char>(0x80 | (w & 0x3F)));
        } else {
            take(static_cast<unsigned char>(0xF0 | w >> 18));
            take(static_cast<unsigned char>(0x80 | (w >> 12 & 0x3F)));
            take(static_cast<unsigned char>(0x80 | (w >> 6 & 0x3F)));
            take(static_cast<unsigned char>(0x80 | (w & 0x3F)));
        }
    };
    auto p = reinterpret_cast<const unsigned char*>(t.data()), end = p + t.size();
    while (n < 4 && p < end) {
        if (*p < 0x80) { // plain ASCII: the letter in lower case
            unsigned char c = *p++;
            take(c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c);
            continue;
        }
        Weights w = weightsOf(nextChar(p, end));
        if (w.first) put(w.first);
        if (w.second) put(w.second);
    }
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

// One entry during a sort: four bytes of its weights and where it stood (8 bytes).
struct SortKey {
    uint32_t prefix;
    uint32_t index;
};

// Sorts keys[0..n) whose weights agree in their first depth x 4 bytes: by the next four, then
// the runs that still agree by the next four, and so on; runs equal to their end (or after
// 32 bytes) by the whole comparison. Equal texts stay in the order they came.
template <class TextOf> void sortRun(SortKey* k, size_t n, size_t depth, const TextOf& textOf) {
    std::sort(k, k + n, [](const SortKey& a, const SortKey& b) {
        return a.prefix != b.prefix ? a.prefix < b.prefix : a.index < b.index;
    });
    for (size_t a = 0; a < n;) {
        size_t b = a + 1;
        while (b < n && k[b].prefix == k[a].prefix)
            ++b;
        if (b - a > 1) {
            if ((k[a].prefix & 0xFF) == 0 || depth >= 7) {
                std::sort(k + a, k + b, [&](const SortKey& x, const SortKey& y) {
                    int c = listCompareNoCase(textOf(x.index), textOf(y.index));
                    return c != 0 ? c < 0 : x.index < y.index;
                });
            } else {
                for (size_t i = a; i < b; ++i)
                    k[i].prefix = weightBytes(textOf(k[i].index), (depth + 1) * 4);
                sortRun(k + a, b - a, depth + 1, textOf);
            }
        }
        a = b;
    }
}

} // namespace

int listCompareNoCase(std::string_view a, std::string_view b) {
    // The common start of plain ASCII that differs at most in case weighs the same in both
    // rounds: most comparisons end inside it.
    size_t n = std::min(a.size(), b.size()), i = 0;
    for (; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 0x80 || y >= 0x80) break;
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return x < y ? -1 : 1;
    }
    if (i == n && i == a.size() && i == b.size()) return 0;
    int c = compareWeights(a, b, i, false);
    return c != 0 ? c : compareWeights(a, b, i, true);
}

bool ListBoxStore::store(const char* text, size_t len, uint32_t& ref) {
    const size_t blockSize = size_t{1} << blockBits;
    if (!blocks_.empty() && len + 1 <= lastSize_ - lastUsed_) {
        std::memcpy(blocks_.back().get() + lastUsed_, text, len);
        blocks_.back()[lastUsed_ + len] = 0;
        ref = static_cast<uint32_t>((blocks_.size() - 1) << blockBits | lastUsed_);
        lastUsed_ += len + 1;
        return true;
    }
    if (blocks_.size() >= maxBlocks) return false;
    size_t size = std::max(blockSize, len + 1);
    std::unique_ptr<char[]> block(new (std::nothrow) char[size]);
    if (!block) return false;
    std::memcpy(block.get(), text, len);
    block[len] = 0;
    blocks_.push_back(std::move(block));
    ref = static_cast<uint32_t>((blocks_.size() - 1) << blockBits);
    // A text longer than a block fills its own block; the next one starts a new block.
    lastSize_ = size;
    lastUsed_ = len + 1 > blockSize ? size : len + 1;
    return true;
}

bool ListBoxStore::insert(size_t pos, const char* text) {
    uint32_t ref = 0;
    if (!store(text, std::strlen(text), ref)) return false;
    pos = std::min(pos, refs_.size());
    refs_.insert(refs_.begin() + static_cast<std::ptrdiff_t>(pos), ref);
    sel_.insert(sel_.begin() + static_cast<std::ptrdiff_t>(pos), 0);
    if (!data_.empty()) data_.insert(data_.begin() + static_cast<std::ptrdiff_t>(pos), 0);
    return true;
}

void ListBoxStore::erase(size_t i) {
    // The text's bytes stay in their block until the list is emptied.
    refs_.erase(refs_.begin() + static_cast<std::ptrdiff_t>(i));
    sel_.erase(sel_.begin() + static_cast<std::ptrdiff_t>(i));
    if (!data_.empty()) data_.erase(data_.begin() + static_cast<std::ptrdiff_t>(i));
}

void ListBoxStore::clear() {
    std::vector<std::unique_ptr<char[]>>().swap(blocks_);
    std::vector<uint32_t>().swap(refs_);
    std::vector<uint8_t>().swap(sel_);
    std::vector<LPARAM>().swap(data_);
    lastUsed_ = lastSize_ = 0;
}

void ListBoxStore::setData(size_t i, LPARAM value) {
    if (data_.empty()) {
        if (value == 0) return;
        data_.assign(refs_.size(), 0);
    }
    data_[i] = value;
}

size_t ListBoxStore::upperBound(const char* t) const {
    size_t lo = 0, hi = refs_.size();
    while (lo < hi) {
        size_t mid = lo + (hi - lo) / 2;
        if (listCompareNoCase(t, text(mid)) < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

void ListBoxStore::sort() {
    size_t n = refs_.size();
    if (n < 2) {
        sortedCount = n;
        return;
    }
    std::vector<SortKey> keys(n);
    auto textOf = [this](uint32_t i) { return std::string_view(text(i)); };
    for (size_t i = 0; i < n; ++i)
        keys[i] = {weightBytes(textOf(static_cast<uint32_t>(i)), 0), static_cast<uint32_t>(i)};
    sortRun(keys.data(), n, 0, textOf);
    if (!data_.empty()) {
        std::vector<LPARAM> moved(n);
        for (size_t i = 0; i < n; ++i)
            moved[i] = data_[keys[i].index];
        data_.swap(moved);
    }
    // The keys are free now: they carry each entry's reference and flag to its place, so the
    // entries move without a second array of them.
    for (SortKey& k : keys) {
        k.prefix = refs_[k.index];
        k.index = sel_[k.index];
    }
    for (size_t i = 0; i < n; ++i) {
        refs_[i] = keys[i].prefix;
        sel_[i] = static_cast<uint8_t>(keys[i].index);
    }
    sortedCount = n;
}
