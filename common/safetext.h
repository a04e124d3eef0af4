// Fixed-capacity, zero-terminated texts. Every copy cuts to capacity - 1 bytes (never inside a
// UTF-8 sequence), so no copy can run past the end.
#pragma once

#include <cstddef>
#include <cstring>

// The length of text[0..n) without a UTF-8 sequence left incomplete at its end: the one
// place where a text cut at a byte limit is kept from splitting a character.
inline size_t utf8CutLength(const char* text, size_t n) {
    size_t k = n, back = 0;
    while (k > 0 && back < 4 && (static_cast<unsigned char>(text[k - 1]) & 0xC0) == 0x80) {
        --k;
        ++back;
    }
    if (k == 0) return n;
    unsigned char lead = static_cast<unsigned char>(text[k - 1]);
    if (lead < 0xC0) return n; // ASCII, or continuation bytes with no lead: nothing to keep whole
    size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    return back + 1 < need ? k - 1 : n;
}

// The bytes of the first character of text: a whole UTF-8 sequence, or one byte of anything
// that is no complete sequence; 0 for an empty text.
inline size_t firstCharacterLength(const char* text) {
    unsigned char lead = static_cast<unsigned char>(text[0]);
    if (lead == 0) return 0;
    size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    for (size_t i = 1; i < need; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 1;
    return need;
}

// Copies src into dest of capacity cap (cap >= 1), cut as above; returns the length kept.
inline size_t copyText(char* dest, size_t cap, const char* src) {
    if (cap == 0) return 0;
    size_t n = src ? std::strlen(src) : 0;
    if (n > cap - 1) n = utf8CutLength(src, cap - 1);
    if (n) std::memmove(dest, src, n);
    dest[n] = 0;
    return n;
}

template <size_t N> struct FixedText {
    static_assert(N >= 1);
    char text[N] = {};

    static constexpr size_t capacity = N;
    void set(const char* s) { copyText(text, N, s); }
    void clear() { std::memset(text, 0, N); }
    size_t length() const { return std::strlen(text); }
    bool empty() const { return text[0] == 0; }
    const char* c_str() const { return text; }
    operator const char*() const { return text; }
    template <size_t M> FixedText& operator=(const FixedText<M>& other) {
        set(other.text);
        return *this;
    }
    FixedText& operator=(const FixedText& other) {
        if (this != &other) set(other.text);
        return *this;
    }
    FixedText& operator=(const char* s) {
        set(s);
        return *this;
    }
    FixedText() = default;
    FixedText(const FixedText& other) { set(other.text); }
};
