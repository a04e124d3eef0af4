// Fixed-capacity, zero-terminated texts. Every copy cuts to capacity - 1 bytes (never inside a
// UTF-8 sequence), so no copy can run past the end.
#pragma once

#include <cstddef>
#include <cstring>

// Copies src into dest of capacity cap (cap >= 1), cut as above; returns the length kept.
inline size_t copyText(char* dest, size_t cap, const char* src) {
    if (cap == 0) return 0;
    size_t n = src ? std::strlen(src) : 0;
    if (n > cap - 1) {
        n = cap - 1;
        // Back off to the start of a UTF-8 sequence that would be cut in two.
        size_t k = n;
        while (k > 0 && (static_cast<unsigned char>(src[k]) & 0xC0) == 0x80) --k;
        if (k > 0 && (static_cast<unsigned char>(src[k]) & 0xC0) == 0xC0) n = k;
    }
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
