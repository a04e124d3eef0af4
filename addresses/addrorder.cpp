// The lines of a label from the fields of one address, in the order its country writes them:
// the postcode before the town in most of Europe and Latin America, "town STATE postcode" in
// North America and Australia, the British town and postcode on lines of their own, and the
// Japanese order from the prefecture down when the address is written in Japanese.
#include "addresses/addrsource.h"

#include "common/state.h"

#include <cstdlib>
#include <cstring>

namespace {

struct CountryName {
    const char* name; // lower case (ASCII letters), dots dropped
    AddressStyle style;
};

// ISO 3166 codes and the names address books and their users write.
// clang-format off
const CountryName countryNames[] = {
    // Postcode, then the town.
    {"de", STYLE_POSTCODE_CITY}, {"deu", STYLE_POSTCODE_CITY}, {"germany", STYLE_POSTCODE_CITY},
    {"deutschland", STYLE_POSTCODE_CITY}, {"allemagne", STYLE_POSTCODE_CITY},
    {"alemania", STYLE_POSTCODE_CITY}, {"brd", STYLE_POSTCODE_CITY},
    {"at", STYLE_POSTCODE_CITY}, {"aut", STYLE_POSTCODE_CITY}, {"austria", STYLE_POSTCODE_CITY},
    {"österreich", STYLE_POSTCODE_CITY}, {"Österreich", STYLE_POSTCODE_CITY},
    {"ch", STYLE_POSTCODE_CITY}, {"che", STYLE_POSTCODE_CITY},
    {"switzerland", STYLE_POSTCODE_CITY}, {"schweiz", STYLE_POSTCODE_CITY},
    {"suisse", STYLE_POSTCODE_CITY}, {"svizzera", STYLE_POSTCODE_CITY},
    {"li", STYLE_POSTCODE_CITY}, {"liechtenstein", STYLE_POSTCODE_CITY},
    {"nl", STYLE_POSTCODE_CITY}, {"nld", STYLE_POSTCODE_CITY},
    {"netherlands", STYLE_POSTCODE_CITY}, {"the netherlands", STYLE_POSTCODE_CITY},
    {"nederland", STYLE_POSTCODE_CITY}, {"holland", STYLE_POSTCODE_CITY},
    {"be", STYLE_POSTCODE_CITY}, {"belgium", STYLE_POSTCODE_CITY},
    {"belgië", STYLE_POSTCODE_CITY}, {"belgique", STYLE_POSTCODE_CITY},
    {"belgien", STYLE_POSTCODE_CITY}, {"lu", STYLE_POSTCODE_CITY},
    {"luxembourg", STYLE_POSTCODE_CITY}, {"luxemburg", STYLE_POSTCODE_CITY},
    {"fr", STYLE_POSTCODE_CITY}, {"fra", STYLE_POSTCODE_CITY}, {"france", STYLE_POSTCODE_CITY},
    {"frankreich", STYLE_POSTCODE_CITY}, {"mc", STYLE_POSTCODE_CITY},
    {"monaco", STYLE_POSTCODE_CITY}, {"it", STYLE_POSTCODE_CITY}, {"ita", STYLE_POSTCODE_CITY},
    {"italy", STYLE_POSTCODE_CITY}, {"italia", STYLE_POSTCODE_CITY},
    {"italien", STYLE_POSTCODE_CITY}, {"es", STYLE_POSTCODE_CITY}, {"esp", STYLE_POSTCODE_CITY},
    {"spain", STYLE_POSTCODE_CITY}, {"españa", STYLE_POSTCODE_CITY},
    {"espana", STYLE_POSTCODE_CITY}, {"spanien", STYLE_POSTCODE_CITY},
    {"pt", STYLE_POSTCODE_CITY}, {"portugal", STYLE_POSTCODE_CITY},
    {"dk", STYLE_POSTCODE_CITY}, {"denmark", STYLE_POSTCODE_CITY},
    {"danmark", STYLE_POSTCODE_CITY}, {"dänemark", STYLE_POSTCODE_CITY},
    {"no", STYLE_POSTCODE_CITY}, {"norway", STYLE_POSTCODE_CITY}, {"norge", STYLE_POSTCODE_CITY},
    {"se", STYLE_POSTCODE_CITY}, {"sweden", STYLE_POSTCODE_CITY},
    {"sverige", STYLE_POSTCODE_CITY}, {"fi", STYLE_POSTCODE_CITY},
    {"finland", STYLE_POSTCODE_CITY}, {"suomi", STYLE_POSTCODE_CITY},
    {"is", STYLE_POSTCODE_CITY}, {"iceland", STYLE_POSTCODE_CITY},
    {"pl", STYLE_POSTCODE_CITY}, {"poland", STYLE_POSTCODE_CITY}, {"polska", STYLE_POSTCODE_CITY},
    {"polen", STYLE_POSTCODE_CITY}, {"cz", STYLE_POSTCODE_CITY},
    {"czech republic", STYLE_POSTCODE_CITY}, {"czechia", STYLE_POSTCODE_CITY},
    {"česko", STYLE_POSTCODE_CITY}, {"Česko", STYLE_POSTCODE_CITY},
    {"sk", STYLE_POSTCODE_CITY}, {"slovakia", STYLE_POSTCODE_CITY},
    {"slovensko", STYLE_POSTCODE_CITY}, {"si", STYLE_POSTCODE_CITY},
    {"slovenia", STYLE_POSTCODE_CITY}, {"hr", STYLE_POSTCODE_CITY},
    {"croatia", STYLE_POSTCODE_CITY}, {"hrvatska", STYLE_POSTCODE_CITY},
    {"gr", STYLE_POSTCODE_CITY}, {"greece", STYLE_POSTCODE_CITY}, {"tr", STYLE_POSTCODE_CITY},
    {"turkey", STYLE_POSTCODE_CITY}, {"türkiye", STYLE_POSTCODE_CITY},
    {"mx", STYLE_POSTCODE_CITY}, {"mexico", STYLE_POSTCODE_CITY},
    {"méxico", STYLE_POSTCODE_CITY}, {"ar", STYLE_POSTCODE_CITY},
    {"argentina", STYLE_POSTCODE_CITY}, {"cl", STYLE_POSTCODE_CITY},
    {"chile", STYLE_POSTCODE_CITY}, {"uy", STYLE_POSTCODE_CITY},
    {"uruguay", STYLE_POSTCODE_CITY}, {"py", STYLE_POSTCODE_CITY},
    {"paraguay", STYLE_POSTCODE_CITY}, {"cr", STYLE_POSTCODE_CITY},
    {"costa rica", STYLE_POSTCODE_CITY}, {"gt", STYLE_POSTCODE_CITY},
    {"guatemala", STYLE_POSTCODE_CITY},
    // The town, the state and the postcode on one line.
    {"us", STYLE_US}, {"usa", STYLE_US}, {"united states", STYLE_US},
    {"united states of america", STYLE_US}, {"america", STYLE_US}, {"vereinigte staaten", STYLE_US},
    {"ca", STYLE_CITY_STATE_POSTCODE}, {"can", STYLE_CITY_STATE_POSTCODE},
    {"canada", STYLE_CITY_STATE_POSTCODE}, {"kanada", STYLE_CITY_STATE_POSTCODE},
    {"au", STYLE_CITY_STATE_POSTCODE}, {"aus", STYLE_CITY_STATE_POSTCODE},
    {"australia", STYLE_CITY_STATE_POSTCODE}, {"australien", STYLE_CITY_STATE_POSTCODE},
    // The town and the postcode each on a line.
    {"gb", STYLE_UK}, {"gbr", STYLE_UK}, {"uk", STYLE_UK}, {"united kingdom", STYLE_UK},
    {"great britain", STYLE_UK}, {"england", STYLE_UK}, {"scotland", STYLE_UK},
    {"wales", STYLE_UK}, {"northern ireland", STYLE_UK}, {"vereinigtes königreich", STYLE_UK},
    {"royaume-uni", STYLE_UK}, {"reino unido", STYLE_UK},
    {"jp", STYLE_JAPAN}, {"jpn", STYLE_JAPAN}, {"japan", STYLE_JAPAN}, {"japon", STYLE_JAPAN},
    {"japón", STYLE_JAPAN}, {"nippon", STYLE_JAPAN}, {"nihon", STYLE_JAPAN},
    {"日本", STYLE_JAPAN}, {"日本国", STYLE_JAPAN},
};
// clang-format on

// Lower-cased ASCII, dots gone, blanks around trimmed.
std::string countryKey(std::string_view raw) {
    std::string s;
    for (char c : raw) {
        if (c == '.') continue;
        s += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Kana and the CJK ideographs: an address written in Japanese.
bool hasJapanese(const std::string& s) {
    for (size_t i = 0; i + 2 < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // U+3040..U+30FF (kana) and U+4E00..U+9FFF (ideographs) begin with E3 81..E3 83 and
        // E4..E9.
        if ((c == 0xE3 && static_cast<unsigned char>(s[i + 1]) >= 0x81 &&
             static_cast<unsigned char>(s[i + 1]) <= 0x83) ||
            (c >= 0xE4 && c <= 0xE9))
            return true;
    }
    return false;
}

// A field put on lines: line breaks inside it start new lines, tabs and other control bytes
// become blanks, blanks around each piece go.
std::vector<std::string> pieces(const std::string& field) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= field.size()) {
        size_t end = field.find_first_of("\r\n", start);
        if (end == std::string::npos) end = field.size();
        std::string piece = field.substr(start, end - start);
        for (char& c : piece)
            if (static_cast<unsigned char>(c) < 0x20) c = ' ';
        size_t a = piece.find_first_not_of(' '), b = piece.find_last_not_of(' ');
        if (a != std::string::npos) lines.push_back(piece.substr(a, b - a + 1));
        start = end + 1;
    }
    return lines;
}

// The pieces of a field on one line (a town or postcode written over two lines).
std::string oneLine(const std::string& field) {
    std::string s;
    for (const std::string& p : pieces(field))
        s += (s.empty() ? "" : " ") + p;
    return s;
}

// Parts joined with sep; empty parts leave no separator behind.
std::string joined(std::initializer_list<std::pair<const std::string*, const char*>> parts) {
    std::string s;
    for (const auto& [text, sep] : parts)
        if (!text->empty()) s += (s.empty() ? "" : sep) + *text;
    return s;
}

// A group of lines that came from one field; merging two of them keeps the meaning.
struct Block {
    std::vector<std::string> lines;
    bool mergeable = false; // the lines of one field (a name or company over two lines)
    bool street = false;    // the street, its extended address and PO box
};

} // namespace

AddressStyle addressStyleOf(std::string_view country) {
    std::string key = countryKey(country);
    if (key.empty()) return STYLE_OTHER;
    for (const CountryName& c : countryNames)
        if (key == c.name) return c.style;
    return STYLE_OTHER;
}

AddressStyle defaultAddressStyle() {
    // The user's own country, from the locale of addresses: a file without countries holds
    // the addresses of the country it is used in.
    for (const char* var : {"LC_ALL", "LC_ADDRESS", "LANG"}) {
        const char* v = std::getenv(var);
        if (!v || !*v) continue;
        const char* us = std::strchr(v, '_');
        if (!us || std::strlen(us) < 3) return STYLE_OTHER;
        return addressStyleOf(std::string_view(us + 1, 2));
    }
    return STYLE_OTHER;
}

namespace {

// The lines of the blocks, empty ones dropped; more than a cell holds, the lines of one field go
// on one line, the street first (its extended address and PO box after the street), so the
// town and the country stay.
std::vector<std::string> linesOfBlocks(std::vector<Block>& blocks) {
    // Empty lines (a part left empty) are no lines.
    size_t count = 0;
    for (Block& b : blocks) {
        std::erase(b.lines, std::string());
        count += b.lines.size();
    }
    auto mergeLast = [&count](Block& b) {
        while (count > CELL_LINES && b.lines.size() > 1) {
            std::string last = b.lines.back();
            b.lines.pop_back();
            b.lines.back() += ", " + last;
            --count;
        }
    };
    for (Block& b : blocks)
        if (b.street) mergeLast(b);
    for (Block& b : blocks)
        if (b.mergeable) mergeLast(b);
    std::vector<std::string> lines;
    for (const Block& b : blocks)
        lines.insert(lines.end(), b.lines.begin(), b.lines.end());
    return lines;
}

} // namespace

std::vector<std::string> addressFieldLines(const AddressFields& a) {
    AddressStyle style = addressStyleOf(a.country);
    if (style == STYLE_OTHER && oneLine(a.country).empty()) style = defaultAddressStyle();
    std::string city = oneLine(a.city), state = oneLine(a.state), postal = oneLine(a.postalCode),
                country = oneLine(a.country);

    std::vector<Block> blocks;
    auto add = [&blocks](std::vector<std::string> lines, bool mergeable, bool street = false) {
        if (!lines.empty()) blocks.push_back({std::move(lines), mergeable, street});
    };
    std::vector<std::string> attention = pieces(a.attention);
    if (!attention.empty()) attention[0] = "Attn: " + attention[0];
    std::vector<std::string> street;
    for (const std::string* f : {&a.address1, &a.address2, &a.address3})
        for (std::string& p : pieces(*f))
            street.push_back(std::move(p));
    street.insert(street.end(), a.labelLines.begin(), a.labelLines.end());
    bool japanese = style == STYLE_JAPAN &&
                    (hasJapanese(a.city) || hasJapanese(a.state) || hasJapanese(a.address1));

    add(attention, true);
    if (japanese) {
        // From the largest part down to the person: the postcode, the prefecture and town,
        // the street, the company, the name.
        if (!country.empty()) add({country}, false);
        if (!postal.empty()) add({"〒" + postal}, false);
        std::string area = state + city;
        if (!area.empty()) add({area}, false);
        add(street, true, true);
        if (a.company != a.name) add(pieces(a.company), true);
        add(pieces(a.name), true);
    } else {
        add(pieces(a.name), true);
        if (a.company != a.name) add(pieces(a.company), true);
        add(street, true, true);
        switch (style) {
        case STYLE_POSTCODE_CITY:
            add({joined({{&postal, ""}, {&city, " "}})}, false);
            add({state}, false);
            break;
        case STYLE_UK: add({city}, false), add({state}, false), add({postal}, false); break;
        case STYLE_CITY_STATE_POSTCODE:
            add({joined({{&city, ""}, {&state, " "}, {&postal, " "}})}, false);
            break;
        default: // the United States and wherever nothing else is known
            add({joined({{&city, ""}, {&state, ", "}, {&postal, " "}})}, false);
            break;
        }
        add({country}, false);
    }
    return linesOfBlocks(blocks);
}
