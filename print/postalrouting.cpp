// The routing data of a postal bar code, read from the address lines: a ZIP code, a UK
// postcode, a Dutch postcode with the house number, a Japanese postcode with the block numbers.
#include "print/postal.h"

#include "common/state.h"
#include "platform/barcode.h"
#include "print/printjob.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <strings.h>

namespace {

std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Full-width digits and hyphens (as Japanese addresses write them) as their ASCII forms.
std::string narrowDigits(const char* text) {
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (p[0] == 0xEF && p[1] == 0xBC && p[2] >= 0x90 && p[2] <= 0x99) {
            out += static_cast<char>('0' + (p[2] - 0x90));
            p += 2;
        } else if (p[0] == 0xEF && p[1] == 0xBC && p[2] == 0x8D) {
            out += '-';
            p += 2;
        } else {
            out += static_cast<char>(*p);
        }
    }
    return out;
}

// ZIP, ZIP+4 or ZIP+4 and delivery point at the end of a city line, after a state; the 9 or
// 11 digits may also be written unbroken.
bool findZip(const char* const* lines, int count, std::string& routing) {
    static const std::regex zip(
        R"((?:^|.*[^A-Za-z])[A-Za-z]{2}\.?[ \t]+(\d{5})(?:-(\d{4})(?:-(\d{2}))?|(\d{6}|\d{4}))?[ \t]*$)");
    for (int k = count - 1; k >= 0; --k) {
        if (!lines[k]) continue;
        std::cmatch m;
        if (!std::regex_match(lines[k], m, zip)) continue;
        routing = m[1].str();
        if (m[4].matched)
            routing += m[4].str();
        else if (m[2].matched)
            routing += m[2].str() + m[3].str();
        return true;
    }
    return false;
}

// A UK postcode (outward and inward code) in a line of its own or at the end of one.
bool findUkPostcode(const char* const* lines, int count, std::string& data) {
    static const std::regex postcode(
        R"((?:^|.*[^A-Za-z0-9])([A-Za-z]{1,2}[0-9][A-Za-z0-9]?)[ \t]*([0-9][A-Za-z]{2})[ \t]*$)");
    for (int k = count - 1; k >= 0; --k) {
        std::cmatch m;
        if (lines[k] && std::regex_match(lines[k], m, postcode)) {
            data = upper(m[1].str() + m[2].str());
            return true;
        }
    }
    return false;
}

// A Dutch postcode at the start of a line and the house number at the end of a street line
// above it, with its addition after an "X".
bool findDutchAddress(const char* const* lines, int count, std::string& data) {
    static const std::regex postcode(R"([ \t]*([1-9][0-9]{3})[ \t]?([A-Za-z]{2})(?:[ \t].*)?)");
    static const std::regex house(
        R"(.*[A-Za-z].*?[ \t](\d{1,5})(?:[ \t]*[-/]?[ \t]*([A-Za-z0-9]{1,6}))?[ \t]*)");
    for (int k = count - 1; k > 0; --k) {
        std::cmatch m;
        if (!lines[k] || !std::regex_match(lines[k], m, postcode)) continue;
        std::string code = m[1].str() + upper(m[2].str());
        for (int j = k - 1; j >= 0; --j) {
            std::cmatch h;
            if (!lines[j] || !std::regex_match(lines[j], h, house)) continue;
            data = code + h[1].str();
            if (h[2].matched) data += "X" + upper(h[2].str());
            if (data.size() > 18) data.resize(18);
            return true;
        }
        return false;
    }
    return false;
}

// The 7-digit postcode, then the block numbers of the address lines joined by hyphens.
bool findJapaneseAddress(const char* const* lines, int count, std::string& data) {
    static const std::regex postcode(R"((?:^|.*[^0-9])(\d{3})-?(\d{4})(?:[^0-9].*)?)");
    for (int k = 0; k < count; ++k) {
        if (!lines[k]) continue;
        std::string line = narrowDigits(lines[k]);
        std::smatch m;
        if (!std::regex_match(line, m, postcode)) continue;
        data = m[1].str() + m[2].str();
        std::string blocks;
        for (int j = 0; j < count; ++j) {
            if (j == k || !lines[j]) continue;
            std::string other = narrowDigits(lines[j]);
            for (size_t i = 0; i < other.size();) {
                if (!std::isdigit(static_cast<unsigned char>(other[i]))) {
                    ++i;
                    continue;
                }
                size_t e = i;
                while (e < other.size() && std::isdigit(static_cast<unsigned char>(other[e])))
                    ++e;
                if (!blocks.empty()) blocks += '-';
                blocks += other.substr(i, e - i);
                i = e;
            }
        }
        data += blocks;
        // The code carries 20 characters; what does not fit is left off at a number's end.
        if (data.size() > 20) {
            data.resize(20);
            while (!data.empty() && data.back() == '-')
                data.pop_back();
        }
        return true;
    }
    return false;
}

} // namespace

bool findRoutingData(int kind, const char* const* lines, int count, std::string& data) {
    data.clear();
    switch (kind) {
    case BARCODE_KIND_IMB: return findZip(lines, count, data);
    case BARCODE_KIND_RM4SCC: return findUkPostcode(lines, count, data);
    case BARCODE_KIND_KIX: return findDutchAddress(lines, count, data);
    case BARCODE_KIND_JAPANPOST: return findJapaneseAddress(lines, count, data);
    }
    return false;
}
