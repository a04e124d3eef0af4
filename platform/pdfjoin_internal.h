// Inside the platform only: whole PDF documents joined page by page into one.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

struct PdfJoinRequest {
    std::vector<std::string> parts; // in document order
    int copies = 1;                 // each part holds its pages this many times, copy after copy
    bool collate = true;
    int leadPages = 0; // each part begins with this many pages that are not of the document
};

// Writes the joined document through write (false from write stops it). With collated copies
// the result takes the first copy of every part, then the second of every part, ...; otherwise
// the parts follow one another whole. The document information is the first part's. The pages are
// copied as they are: their content streams are neither decoded nor compressed again. A font that
// several parts hold alike (the same glyphs under the same codes) is written once and shared by
// their pages, as one process's document holds it. False with error set when a part cannot be
// read or a write fails.
bool pdfJoin(const PdfJoinRequest& request, const std::function<bool(const void*, size_t)>& write,
             std::string& error);
