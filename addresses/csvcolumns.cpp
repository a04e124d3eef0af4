/*
 * Turns the raw text of a CSV header cell into the address field it stands for and the address
 * group it belongs to. Both lookups start from the same normalised spelling; columnOf then tries
 * the whole name, a numbered address and a known prefix, in that order, and the first match
 * decides. The CSV reader uses the group to keep the home and business addresses of one row apart.
 * isOtherColumn tells it whether a row without any known field is still a header rather than an
 * address. The tables are constant and nothing is kept between calls.
 */
#include "addresses/csvcolumns.h"

#include <cstring>

namespace {

// The text is compared byte for byte with what normalise returns, so a spelling that normalise
// would change never matches. If a text stood here twice, the first entry would win.
struct HeaderName {
    const char* text; // lower case, words separated by one blank
    Column column;
};

// English, German, French and Spanish column names of common exports. Names are compared after
// lower-casing and with "_", "-", "." and repeated blanks made one blank.
const HeaderName headerNames[] = {
    {"name", COL_NAME},
    {"full name", COL_FULLNAME},
    {"display name", COL_FULLNAME},
    {"contact name", COL_FULLNAME},
    {"contact", COL_FULLNAME},
    {"recipient", COL_FULLNAME},
    {"vollständiger name", COL_FULLNAME},
    {"nom complet", COL_FULLNAME},
    {"nombre completo", COL_FULLNAME},
    {"first name", COL_FIRST},
    {"firstname", COL_FIRST},
    {"given name", COL_FIRST},
    {"forename", COL_FIRST},
    {"vorname", COL_FIRST},
    {"prénom", COL_FIRST},
    {"prenom", COL_FIRST},
    {"nombre", COL_FIRST},
    {"middle name", COL_MIDDLE},
    {"additional name", COL_MIDDLE},
    {"second prénom", COL_MIDDLE},
    {"last name", COL_LAST},
    {"lastname", COL_LAST},
    {"surname", COL_LAST},
    {"family name", COL_LAST},
    {"nachname", COL_LAST},
    {"familienname", COL_LAST},
    {"nom", COL_LAST},
    {"nom de famille", COL_LAST},
    {"apellido", COL_LAST},
    {"apellidos", COL_LAST},
    {"company", COL_COMPANY},
    {"company name", COL_COMPANY},
    {"organization", COL_COMPANY},
    {"organisation", COL_COMPANY},
    {"organization name", COL_COMPANY},
    {"firma", COL_COMPANY},
    {"unternehmen", COL_COMPANY},
    {"société", COL_COMPANY},
    {"societe", COL_COMPANY},
    {"entreprise", COL_COMPANY},
    {"empresa", COL_COMPANY},
    {"compañía", COL_COMPANY},
    {"street", COL_STREET1},
    {"address", COL_STREET1},
    {"street address", COL_STREET1},
    {"address 1", COL_STREET1},
    {"address line 1", COL_STREET1},
    {"address1", COL_STREET1},
    {"street 1", COL_STREET1},
    {"straße", COL_STREET1},
    {"strasse", COL_STREET1},
    {"str", COL_STREET1},
    {"anschrift", COL_STREET1},
    {"adresse", COL_STREET1},
    {"rue", COL_STREET1},
    {"adresse 1", COL_STREET1},
    {"dirección", COL_STREET1},
    {"direccion", COL_STREET1},
    {"calle", COL_STREET1},
    {"domicilio", COL_STREET1},
    {"address 2", COL_STREET2},
    {"address line 2", COL_STREET2},
    {"address2", COL_STREET2},
    {"street 2", COL_STREET2},
    {"adresszusatz", COL_STREET2},
    {"adresse 2", COL_STREET2},
    {"complément d'adresse", COL_STREET2},
    {"complement d'adresse", COL_STREET2},
    {"dirección 2", COL_STREET2},
    {"direccion 2", COL_STREET2},
    {"extended address", COL_STREET2},
    {"address 3", COL_STREET3},
    {"po box", COL_STREET3},
    {"address line 3", COL_STREET3},
    {"street 3", COL_STREET3},
    {"city", COL_CITY},
    {"town", COL_CITY},
    {"ort", COL_CITY},
    {"stadt", COL_CITY},
    {"wohnort", COL_CITY},
    {"ville", COL_CITY},
    {"localité", COL_CITY},
    {"ciudad", COL_CITY},
    {"localidad", COL_CITY},
    {"población", COL_CITY},
    {"municipio", COL_CITY},
    {"state", COL_STATE},
    {"province", COL_STATE},
    {"state/province", COL_STATE},
    {"region", COL_STATE},
    {"county", COL_STATE},
    {"bundesland", COL_STATE},
    {"kanton", COL_STATE},
    {"région", COL_STATE},
    {"département", COL_STATE},
    {"provincia", COL_STATE},
    {"estado", COL_STATE},
    {"región", COL_STATE},
    {"zip", COL_POSTAL},
    {"zip code", COL_POSTAL},
    {"zipcode", COL_POSTAL},
    {"postal code", COL_POSTAL},
    {"postcode", COL_POSTAL},
    {"post code", COL_POSTAL},
    {"zip/postal code", COL_POSTAL},
    {"plz", COL_POSTAL},
    {"postleitzahl", COL_POSTAL},
    {"code postal", COL_POSTAL},
    {"cp", COL_POSTAL},
    {"código postal", COL_POSTAL},
    {"codigo postal", COL_POSTAL},
    {"country", COL_COUNTRY},
    {"country/region", COL_COUNTRY},
    {"land", COL_COUNTRY},
    {"staat", COL_COUNTRY},
    {"pays", COL_COUNTRY},
    {"país", COL_COUNTRY},
    {"pais", COL_COUNTRY},
    {"attention", COL_ATTENTION},
    {"attn", COL_ATTENTION},
    {"z. hd", COL_ATTENTION},
    {"z hd", COL_ATTENTION},
    {"zu händen", COL_ATTENTION},
    {"à l'attention de", COL_ATTENTION},
    {"a la atención de", COL_ATTENTION},
};

// Prefixes that address books put before the column names of one of several addresses
// ("Home Street", "Business City", "Address 1 - Street", "Organization 1 - Name").
const char* const headerPrefixes[] = {"home ",   "business ",       "work ",
                                      "other ",  "primary ",        "mailing ",
                                      "postal ", "organization 1 ", "organisation 1 "};

// Words of the columns address books export besides names and addresses: a first row made
// of them is a header the reader does not know, never an address.
const char* const otherColumnWords[] = {
    "email",    "mail",    "phone",      "telephone", "tel",      "mobile",      "cell",
    "fax",      "pager",   "notes",      "note",      "birthday", "anniversary", "nickname",
    "website",  "web",     "url",        "homepage",  "title",    "department",  "categories",
    "category", "groups",  "group",      "gender",    "im",       "jabber",      "skype",
    "icq",      "telefon", "geburtstag", "notizen",   "courriel", "téléphone",   "correo",
    "teléfono", "uid"};

// Separators are only remembered and then written as one blank before the next other character, so
// leading and trailing ones vanish: "E-mail_Address:" becomes "e mail address".
std::string normalise(std::string_view raw) {
    std::string s;
    bool blank = false;
    for (char ch : raw) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == '_' || c == '-' || c == '.' || c == ' ' || c == '\t' || c == ':') {
            blank = !s.empty();
            continue;
        }
        if (blank) s += ' ';
        blank = false;
        // Only ASCII letters change here. The bytes of a multi-byte UTF-8 character are all above
        // 'Z' and pass through as they are.
        s += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : ch;
    }
    // The common upper-case accented letters of the headers (É, Ñ, Ó, Í, Ç, Ü, Ä, Ö).
    static const char* const upper[][2] = {{"É", "é"}, {"Ñ", "ñ"}, {"Ó", "ó"}, {"Í", "í"},
                                           {"Ç", "ç"}, {"Ü", "ü"}, {"Ä", "ä"}, {"Ö", "ö"}};
    // Each pair is two bytes long in UTF-8 in both cases, so replacing two bytes never shifts the
    // rest of the string.
    for (const auto& u : upper)
        for (size_t p = s.find(u[0]); p != std::string::npos; p = s.find(u[0], p))
            s.replace(p, 2, u[1]);
    return s;
}

// Only the whole name counts: "home street" finds nothing here until columnOf has taken the prefix
// off.
Column lookUp(const std::string& name) {
    for (const HeaderName& h : headerNames)
        if (name == h.text) return h.column;
    return COL_NONE;
}

} // namespace

ColumnOf columnOf(std::string_view raw) {
    std::string name = normalise(raw);
    Column c = lookUp(name);
    // The whole name goes first so that "postal code" is found as it stands, before the prefix
    // "postal " could leave just "code". The empty group is the one the CSV reader uses to fill
    // gaps in the address it chose.
    if (c != COL_NONE) return {c, ""};
    // "Address 2 - Street": the second address of the row.
    if (name.compare(0, 8, "address ") == 0 && name.size() > 9 && name[8] >= '1' &&
        name[8] <= '9') {
        // The search starts at the digit, so longer numbers work too: in "address 2 street" the
        // blank is at 9, which gives the field "street" and the group "address 2".
        size_t end = name.find(' ', 8);
        if (end != std::string::npos) {
            c = lookUp(name.substr(end + 1));
            if (c != COL_NONE) return {c, name.substr(0, end)};
        }
    }
    for (const char* prefix : headerPrefixes) {
        size_t n = std::strlen(prefix);
        if (name.compare(0, n, prefix) == 0) {
            // What follows the prefix may itself hold a number: "home address 2" leaves "address
            // 2", the second street line of the group "home". Only one prefix is taken off.
            c = lookUp(name.substr(n));
            // "Business Name" / "Home Address" and the like.
            if (c != COL_NONE) return {c == COL_NAME ? COL_COMPANY : c, std::string(prefix, n - 1)};
        }
    }
    return {};
}

// Relies on the order of the Column enum, where the address parts stand together. The CSV reader
// gives a group only to columns in this range and uses that group unchecked when it stores their
// values, so the range must cover each field kept in a group.
bool isAddressPart(Column c) { return c >= COL_STREET1 && c <= COL_COUNTRY; }

// Compares whole words, so "tim" does not match "im", while "E-mail Address" matches through
// "mail". Words that merely end in "email", such as "workemail", count as well. An empty cell
// gives false. The CSV reader refuses a file without known fields when at least half of the filled
// cells in its first row match, for example two of three.
bool isOtherColumn(std::string_view raw) {
    std::string name = normalise(raw);
    size_t start = 0;
    while (start < name.size()) {
        size_t end = name.find(' ', start);
        if (end == std::string::npos) end = name.size();
        std::string word = name.substr(start, end - start);
        for (const char* w : otherColumnWords)
            if (word == w || (word.size() > 5 && word.compare(word.size() - 5, 5, "email") == 0))
                return true;
        start = end + 1;
    }
    return false;
}
