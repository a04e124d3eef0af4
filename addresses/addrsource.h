// Address sources besides the file of records of lines: CSV tables as spreadsheets export them
// and vCard address books. Each row or card becomes the same list entry a record of lines does
// (its label lines joined by " ** "), so the selection window and printing treat them alike.
#pragma once

#include "addresses/addrreader.h"
#include "platform/platform.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum AddressFileKind { ADDRESS_KIND_LINES, ADDRESS_KIND_CSV, ADDRESS_KIND_VCARD };

// The kind of an address file, from the first bytes of its content and, where the content
// leaves it open, its name: a vCard begins with BEGIN:VCARD; a CSV file ends in .csv or starts
// with a row of known column names; everything else is a file of records of lines.
AddressFileKind addressFileKind(const char* path, std::string_view head);

// How the bytes of a file were turned into UTF-8 text.
enum TextDecoding { TEXT_UTF8, TEXT_UTF16, TEXT_WINDOWS1252, TEXT_NOT_TEXT };
// Turns the whole content into UTF-8 in place: a byte-order mark is dropped, UTF-16 (with its
// mark) is converted, and content that is not valid UTF-8 is read as Windows-1252. Content
// holding NUL bytes that is not UTF-16 is not text.
TextDecoding decodeAddressText(std::string& data);

// The fields of one address, as the Address Editor has them, with the company a row or card
// may add, and the free lines of an address written as a whole (a vCard LABEL), which stand
// after the street.
struct AddressFields {
    std::string attention, name, company, address1, address2, address3, city, state, postalCode,
        country;
    std::vector<std::string> labelLines;
};

// How a country writes the town, the state and the postcode.
enum AddressStyle {
    STYLE_OTHER,               // "town, STATE postcode", as in the United States
    STYLE_US,                  // "town, STATE postcode"
    STYLE_CITY_STATE_POSTCODE, // "town STATE postcode" (Canada, Australia)
    STYLE_POSTCODE_CITY,       // "postcode town", the state on a line of its own
    STYLE_UK,                  // the town, the county and the postcode each on a line
    STYLE_JAPAN,               // in Japanese: postcode, prefecture and town, street, name
};
// The style of a country given by its ISO code or its name (English or its own language).
AddressStyle addressStyleOf(std::string_view country);
// The style of the user's country (the locale's territory) for addresses without a country.
AddressStyle defaultAddressStyle();

// The label lines of an address: "Attn: ..." first, then the name, the company, the street
// lines and the town line in the country's order, then the country. A field holding line
// breaks gives a line per piece; an empty part leaves no separator. Past ten lines, the lines
// of one field are joined (the street's first), so the town and the country stay on the label.
std::vector<std::string> addressFieldLines(const AddressFields& a);
// The list entry of label lines: the lines joined by " ** ".
std::string joinEntryLines(const std::vector<std::string>& lines);

using EntrySink = std::function<void(const std::string&)>;

// What a reader says once it is done: rows or cards it skipped, and how it read the text.
struct SourceReport {
    long entries = 0;
    long skipped = 0;       // cards without an address; rows with nothing for a label
    bool overLimit = false; // a row or line over ADDRESS_LINE_LIMIT bytes stopped the reading
    // A CSV header naming no name and no address: its columns, and nothing was read.
    std::string refusedHeader;
};

// The longest CSV row or vCard line (unfolded) a file may hold: a longer one is no address
// and stops the reading, so that a file of any size or shape costs memory only for the
// entries it gives.
constexpr size_t ADDRESS_LINE_LIMIT = 1u << 20;

// A CSV or vCard reader that takes its text in pieces as the file is read (UTF-8, pieces cut
// anywhere) and hands each entry on as soon as its row or card is whole; it holds no more
// than one row or card besides.
class AddressTextReader {
  public:
    virtual ~AddressTextReader() = default;
    // The next piece of text; false once a row or line is over the limit (report.overLimit).
    virtual bool feed(std::string_view text) = 0;
    // The end of the text: the last row or card is handed on.
    virtual void finish() = 0;
    SourceReport report;
};
std::unique_ptr<AddressTextReader> makeCsvReader(const EntrySink& add);
std::unique_ptr<AddressTextReader> makeVcardReader(const EntrySink& add);

// The number of columns of a CSV header line that name an address field (0: no header).
int csvHeaderMatches(std::string_view firstLine);
// Reads CSV text (UTF-8, no byte-order mark) and hands one entry per row to add (the text in
// one piece).
SourceReport readCsvEntries(std::string_view text, const EntrySink& add);
// Reads vCard text (UTF-8 outside 2.1's CHARSET values) and hands one entry per card with an
// address to add.
SourceReport readVcardEntries(std::string_view text, const EntrySink& add);

// Reads an open address file of any kind into entries; path gives its name. notice is what
// the user should be told once (empty when there is nothing to say); for a refused file
// (ADDRESSES_REFUSED) it is the reason.
AddressRead readAnyAddressEntries(HFILE file, const char* path, const EntrySink& add,
                                  std::string& notice);
