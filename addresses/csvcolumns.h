// The columns of CSV address lists: the field each header name stands for, in the languages of
// common exports, and the groups of several addresses in one row. Used by the CSV reader.
#pragma once

#include <string>
#include <string_view>

enum Column {
    COL_NONE,
    COL_FULLNAME,
    COL_FIRST,
    COL_MIDDLE,
    COL_LAST,
    COL_COMPANY,
    COL_STREET1,
    COL_STREET2,
    COL_STREET3,
    COL_CITY,
    COL_STATE,
    COL_POSTAL,
    COL_COUNTRY,
    COL_ATTENTION,
    // "Name" names the whole name, or the family name beside a first-name column and no
    // last-name column ("Vorname", "Name" in German exports).
    COL_NAME,
};

// The field a column holds and the address group it belongs to: the prefix of one of several
// addresses ("home", "business", "address 2", ...; "" for a column without one).
struct ColumnOf {
    Column column = COL_NONE;
    std::string group;
};

// The column a header name stands for, with its group; COL_NONE for a name of no address field.
ColumnOf columnOf(std::string_view raw);
// Street, city, state, postcode and country: the parts of an address.
bool isAddressPart(Column c);
// A column name of another kind of contact field ("E-mail Address", "Primary Email").
bool isOtherColumn(std::string_view raw);
