// The entries of a list box: their texts packed one after another in blocks, a 32-bit
// reference, a selection flag and (only once an entry is given one) a data value each, so that
// a list of a million addresses holds little more than their texts. The list's alphabetical
// order (without regard to case, accents beside their base letter) and its sort live here too.
#pragma once

#include "platform/types.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// The list's order: negative, 0 or positive as a stands before, with or after b.
int listCompareNoCase(std::string_view a, std::string_view b);

struct ListBoxStore {
    size_t size() const { return refs_.size(); }
    bool empty() const { return refs_.empty(); }
    // The entry's text, zero-terminated.
    const char* text(size_t i) const { return at(refs_[i]); }
    bool isSelected(size_t i) const { return sel_[i] != 0; }
    void setFlag(size_t i, bool on) { sel_[i] = on ? 1 : 0; }
    LPARAM data(size_t i) const { return data_.empty() ? 0 : data_[i]; }
    void setData(size_t i, LPARAM value);
    // Inserts text before entry at; false (nothing changed) when the store is full.
    bool insert(size_t at, const char* text);
    void erase(size_t i);
    void clear();
    // Where text goes in the sorted list: after the entries equal to it.
    size_t upperBound(const char* text) const;
    // Puts every entry in the list's order; equal texts keep the order they had.
    void sort();

    size_t sortedCount = 0; // entries before this index are in order; the rest wait for a sort
    int selected = -1;      // single selection: the selected entry
    int caret = 0;
    std::vector<int> tabStops; // dialog units; empty: every 32
    // No selected entry stands before this index. Lets LB_GETSELITEMS skip the entries a
    // page-by-page print has already deselected; setSelected lowers it, and whatever moves
    // entries to lower indices (a delete, a sort, a reset) sets it back to 0.
    size_t firstSelectedHint = 0;

  private:
    static constexpr uint32_t blockBits = 20; // blocks of 1 MB; a longer text has its own
    static constexpr uint32_t maxBlocks = 1u << (32 - blockBits);
    const char* at(uint32_t ref) const {
        return blocks_[ref >> blockBits].get() + (ref & ((1u << blockBits) - 1));
    }
    // Stores text (zero-terminated) and gives its reference; false when the store is full.
    bool store(const char* text, size_t len, uint32_t& ref);

    std::vector<std::unique_ptr<char[]>> blocks_;
    size_t lastUsed_ = 0, lastSize_ = 0; // bytes used and held in the last block
    std::vector<uint32_t> refs_;
    std::vector<uint8_t> sel_;
    std::vector<LPARAM> data_;
};
