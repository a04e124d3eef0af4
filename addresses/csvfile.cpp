// CSV address lists as spreadsheets and address books export them: fields in double quotes may
// hold delimiters, doubled quotes and line breaks; the delimiter (comma, semicolon or tab) is
// the one the first row uses most. A first row of known column names maps the columns to the
// fields of the Address Editor; without one, each non-empty column is a line of the label.
#include "addresses/addrsource.h"

#include "addresses/csvcolumns.h"

#include <cstring>
#include <memory>

namespace {

// Splits CSV text into rows of fields, calling row(fields) for each.
class CsvReader {
  public:
    CsvReader(std::string_view text, char delimiter) : t(text), d(delimiter) {}

    // The next row into fields; false at the end of the text.
    bool next(std::vector<std::string>& fields) {
        if (pos >= t.size()) return false;
        size_t used = 0;
        for (;;) {
            if (used == fields.size()) fields.emplace_back();
            std::string& f = fields[used++];
            f.clear();
            bool ended = readField(f);
            if (ended) break;
        }
        fields.resize(used);
        return true;
    }

  private:
    // Reads one field; true when it ended its row (line end or end of text).
    bool readField(std::string& f) {
        if (pos < t.size() && t[pos] == '"') {
            ++pos;
            for (;;) {
                size_t q = t.find('"', pos);
                if (q == std::string_view::npos) {
                    // An unclosed quote runs to the end of the text.
                    f.append(t.substr(pos));
                    pos = t.size();
                    return true;
                }
                f.append(t.substr(pos, q - pos));
                pos = q + 1;
                if (pos < t.size() && t[pos] == '"') {
                    f += '"';
                    ++pos;
                    continue;
                }
                break;
            }
            // Text between the closing quote and the delimiter is kept, as spreadsheets do.
        }
        size_t start = pos;
        while (pos < t.size()) {
            char c = t[pos];
            if (c == d) {
                f.append(t.substr(start, pos - start));
                ++pos;
                return false;
            }
            if (c == '\n' || c == '\r') {
                f.append(t.substr(start, pos - start));
                ++pos;
                if (c == '\r' && pos < t.size() && t[pos] == '\n') ++pos;
                return true;
            }
            ++pos;
        }
        f.append(t.substr(start, pos - start));
        return true;
    }

    std::string_view t;
    char d;
    size_t pos = 0;
};

// The delimiter the first row uses most, outside quotes: comma, then semicolon, then tab.
char findDelimiter(std::string_view text) {
    long commas = 0, semicolons = 0, tabs = 0;
    bool quoted = false;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == '\n' || c == '\r')
            break;
        else if (c == ',')
            ++commas;
        else if (c == ';')
            ++semicolons;
        else if (c == '\t')
            ++tabs;
    }
    if (semicolons > commas && semicolons >= tabs) return ';';
    if (tabs > commas && tabs > semicolons) return '\t';
    return ',';
}

std::string trimmed(const std::string& s) {
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

std::string joinWords(std::initializer_list<const std::string*> words) {
    std::string s;
    for (const std::string* w : words)
        if (!w->empty()) s += (s.empty() ? "" : " ") + *w;
    return s;
}

} // namespace

int csvHeaderMatches(std::string_view firstLine) {
    CsvReader reader(firstLine, findDelimiter(firstLine));
    std::vector<std::string> fields;
    if (!reader.next(fields)) return 0;
    int n = 0;
    for (const std::string& f : fields)
        if (columnOf(trimmed(f)).column != COL_NONE) ++n;
    return n;
}

namespace {

// Where a row of CSV text ends, found as the text comes in: the same rules as CsvReader (a
// quote opens a quoted field only at the field's start; inside it, line ends are text and a
// doubled quote is a quote).
class RowScanner {
  public:
    explicit RowScanner(char delimiter) : d(delimiter) {}
    // Scans text from `from`; returns the end of the last whole row seen (0: none yet) and
    // where the scan stopped.
    size_t scan(std::string_view text, size_t from) {
        size_t lastEnd = 0;
        for (size_t i = from; i < text.size(); ++i) {
            char c = text[i];
            switch (state) {
            case QUOTED:
                if (c == '"') state = QUOTE_SEEN;
                continue;
            case QUOTE_SEEN:
                if (c == '"') {
                    state = QUOTED;
                    continue;
                }
                state = UNQUOTED;
                break;
            case FIELD_START:
                if (c == '"') {
                    state = QUOTED;
                    continue;
                }
                state = UNQUOTED;
                break;
            case UNQUOTED: break;
            }
            if (c == d) {
                state = FIELD_START;
            } else if (c == '\n' || c == '\r') {
                state = FIELD_START;
                lastEnd = i + 1;
            }
        }
        return lastEnd;
    }
    void setDelimiter(char delimiter) { d = delimiter; }

  private:
    enum { FIELD_START, UNQUOTED, QUOTED, QUOTE_SEEN } state = FIELD_START;
    char d;
};

// Whether text holds the whole first row as findDelimiter reads it.
bool firstRowWhole(std::string_view text) {
    bool quoted = false;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '\n' || c == '\r'))
            return true;
    }
    return false;
}

// The address fields of one group of columns.
struct AddressGroup {
    std::string name;
    std::string street1, street2, street3, city, state, postal, country;
    bool hasStreetOrCity() const {
        return !street1.empty() || !street2.empty() || !street3.empty() || !city.empty();
    }
    bool hasAny() const {
        return hasStreetOrCity() || !state.empty() || !postal.empty() || !country.empty();
    }
};

std::string headerList(const std::vector<std::string>& fields) {
    std::string list;
    for (const std::string& f : fields) {
        if (list.size() > 400) {
            list += ", ...";
            break;
        }
        list += (list.empty() ? "" : ", ") + trimmed(f);
    }
    return list;
}

// Rows handed on as soon as they are whole; at most one row (of at most
// ADDRESS_LINE_LIMIT bytes) is held.
class CsvEntryReader : public AddressTextReader {
  public:
    explicit CsvEntryReader(const EntrySink& sink) : add(sink) {}

    bool feed(std::string_view text) override {
        if (overLimit || refused) return false;
        size_t scanFrom = pending.size();
        pending.append(text);
        if (!delimiterKnown) {
            // The delimiter is the first row's: wait for the row (or the limit).
            if (!firstRowWhole(pending) && pending.size() <= ADDRESS_LINE_LIMIT) return true;
            delimiter = findDelimiter(pending);
            scanner.setDelimiter(delimiter);
            delimiterKnown = true;
            scanFrom = 0;
        }
        size_t end = scanner.scan(pending, scanFrom);
        if (end > 0) {
            parseRows(std::string_view(pending).substr(0, end));
            pending.erase(0, end);
            if (refused) return false;
        }
        if (pending.size() > ADDRESS_LINE_LIMIT) {
            overLimit = true;
            report.overLimit = true;
            pending.clear();
            pending.shrink_to_fit();
            return false;
        }
        return true;
    }

    void finish() override {
        if (overLimit || refused) return;
        if (!delimiterKnown) delimiter = findDelimiter(pending);
        delimiterKnown = true;
        if (!pending.empty() || !started) parseRows(pending);
        pending.clear();
    }

  private:
    void parseRows(std::string_view text) {
        CsvReader reader(text, delimiter);
        if (!started) {
            started = true;
            if (!reader.next(fields)) {
                fields.clear();
                return;
            }
            bool hasFirst = false, hasLast = false;
            size_t other = 0, filled = 0;
            for (const std::string& f : fields) {
                ColumnOf c = columnOf(trimmed(f));
                hasFirst = hasFirst || c.column == COL_FIRST;
                hasLast = hasLast || c.column == COL_LAST;
                columns.push_back(c.column);
                header = header || c.column != COL_NONE;
                filled += trimmed(f).empty() ? 0 : 1;
                other += c.column == COL_NONE && isOtherColumn(trimmed(f)) ? 1 : 0;
                int g = -1;
                if (isAddressPart(c.column)) {
                    // Groups in the order the header gives them.
                    for (size_t k = 0; k < groups.size() && g < 0; ++k)
                        if (groups[k].name == c.group) g = static_cast<int>(k);
                    if (g < 0) {
                        groups.emplace_back();
                        groups.back().name = c.group;
                        g = static_cast<int>(groups.size()) - 1;
                    }
                }
                groupOf.push_back(g);
            }
            for (Column& c : columns)
                if (c == COL_NAME) c = hasFirst && !hasLast ? COL_LAST : COL_FULLNAME;
            if (!header && filled > 0 && other * 2 >= filled) {
                // Column names (at least half of the row), but none of a name or an address:
                // its rows would print as labels of e-mail addresses, and the header itself.
                report.refusedHeader = headerList(fields);
                refused = true;
                return;
            }
            if (!header) takeRow();
        }
        while (!refused && reader.next(fields))
            takeRow();
    }

    void takeRow() {
        bool any = false;
        for (const std::string& f : fields)
            if (f.find_first_not_of(" \t\r\n") != std::string::npos) any = true;
        if (!any) return; // an empty row
        if (header) {
            a = AddressFields();
            firstName.clear(), middleName.clear(), lastName.clear(), fullName.clear();
            for (AddressGroup& g : groups) {
                std::string name = std::move(g.name);
                g = AddressGroup();
                g.name = std::move(name);
            }
            // The first column of a field that holds something wins.
            for (size_t i = 0; i < fields.size() && i < columns.size(); ++i) {
                std::string* to = nullptr;
                AddressGroup* g =
                    groupOf[i] >= 0 ? &groups[static_cast<size_t>(groupOf[i])] : nullptr;
                switch (columns[i]) {
                case COL_FULLNAME: to = &fullName; break;
                case COL_FIRST: to = &firstName; break;
                case COL_MIDDLE: to = &middleName; break;
                case COL_LAST: to = &lastName; break;
                case COL_COMPANY: to = &a.company; break;
                case COL_STREET1: to = &g->street1; break;
                case COL_STREET2: to = &g->street2; break;
                case COL_STREET3: to = &g->street3; break;
                case COL_CITY: to = &g->city; break;
                case COL_STATE: to = &g->state; break;
                case COL_POSTAL: to = &g->postal; break;
                case COL_COUNTRY: to = &g->country; break;
                case COL_ATTENTION: to = &a.attention; break;
                default: break;
                }
                if (to && to->empty()) *to = trimmed(fields[i]);
            }
            // One address per row: the first group with a street or a town, with its own
            // country; else the first with any part of an address.
            const AddressGroup* use = nullptr;
            for (const AddressGroup& g : groups)
                if (!use && g.hasStreetOrCity()) use = &g;
            for (const AddressGroup& g : groups)
                if (!use && g.hasAny()) use = &g;
            if (!use) {
                // A name, a telephone number... but nowhere to send it.
                ++report.skipped;
                return;
            }
            a.address1 = use->street1, a.address2 = use->street2, a.address3 = use->street3;
            a.city = use->city, a.state = use->state, a.postalCode = use->postal;
            a.country = use->country;
            // Columns of no group ("City" beside "Home Street") belong to every address: they
            // fill what the chosen group leaves empty.
            for (const AddressGroup& g : groups)
                if (g.name.empty() && &g != use) {
                    for (auto [to, from] : {std::pair{&a.address1, &g.street1},
                                            {&a.address2, &g.street2},
                                            {&a.address3, &g.street3},
                                            {&a.city, &g.city},
                                            {&a.state, &g.state},
                                            {&a.postalCode, &g.postal},
                                            {&a.country, &g.country}})
                        if (to->empty()) *to = *from;
                }
            a.name = !fullName.empty() ? fullName : joinWords({&firstName, &middleName, &lastName});
            // A row for a company alone has the company as its name.
            if (a.name.empty()) std::swap(a.name, a.company);
            lines = addressFieldLines(a);
        } else {
            AddressFields one;
            lines.clear();
            for (const std::string& f : fields) {
                one.name = f;
                for (std::string& l : addressFieldLines(one))
                    lines.push_back(std::move(l));
            }
        }
        if (lines.empty()) {
            // Something, but nothing a label shows (a telephone number alone, say).
            ++report.skipped;
            return;
        }
        entry = joinEntryLines(lines);
        add(entry);
        ++report.entries;
    }

    EntrySink add;
    std::string pending;
    RowScanner scanner{','};
    char delimiter = ',';
    bool delimiterKnown = false, started = false, header = false, overLimit = false;
    bool refused = false;
    std::vector<std::string> fields;
    std::vector<Column> columns;
    std::vector<int> groupOf; // index into groups, -1 for a column of no address group
    std::vector<AddressGroup> groups;
    AddressFields a;
    std::string firstName, middleName, lastName, fullName;
    std::vector<std::string> lines;
    std::string entry;
};

} // namespace

std::unique_ptr<AddressTextReader> makeCsvReader(const EntrySink& add) {
    return std::make_unique<CsvEntryReader>(add);
}

SourceReport readCsvEntries(std::string_view text, const EntrySink& add) {
    CsvEntryReader reader(add);
    // In the pieces a file is read in.
    bool going = true;
    for (size_t at = 0; going && at < text.size(); at += 1 << 16)
        going = reader.feed(text.substr(at, 1 << 16));
    reader.finish();
    return reader.report;
}
