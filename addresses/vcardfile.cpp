// vCard address books (versions 2.1, 3.0 and 4.0): folded lines, backslash escapes, 2.1's
// QUOTED-PRINTABLE and CHARSET, several cards per file. A card gives its name (FN, else N),
// its organisation (ORG) and its preferred postal address (ADR marked pref, else the first).
#include "addresses/addrsource.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

bool containsNoCase(std::string_view text, std::string_view word) {
    for (size_t i = 0; i + word.size() <= text.size(); ++i)
        if (equalNoCase(text.substr(i, word.size()), word)) return true;
    return false;
}

// One content line: NAME;PARAM=VALUE;BARE:value (the group before a dot is dropped).
struct Property {
    std::string name;
    std::vector<std::pair<std::string, std::string>> params; // bare 2.1 params have no name
    std::string value;

    bool hasParam(std::string_view key, std::string_view valueWord) const {
        for (const auto& p : params)
            if ((key.empty() ? p.first.empty() || equalNoCase(p.first, "TYPE") ||
                                   equalNoCase(p.first, "ENCODING")
                             : equalNoCase(p.first, key)) &&
                containsNoCase(p.second, valueWord))
                return true;
        return false;
    }
    std::string param(std::string_view key) const {
        for (const auto& p : params)
            if (equalNoCase(p.first, key)) return p.second;
        return std::string();
    }
};

// Splits at the first colon outside double quotes (4.0 parameter values may hold colons).
bool parseProperty(const std::string& line, Property& p) {
    bool quoted = false;
    size_t colon = std::string::npos;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    if (colon == std::string::npos) return false;
    p = Property();
    p.value = line.substr(colon + 1);
    std::string head = line.substr(0, colon);
    std::vector<std::string> parts;
    std::string cur;
    quoted = false;
    for (char c : head) {
        if (c == '"') quoted = !quoted;
        if (c == ';' && !quoted) {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.push_back(cur);
    p.name = parts[0];
    size_t dot = p.name.rfind('.');
    if (dot != std::string::npos) p.name.erase(0, dot + 1);
    for (size_t i = 1; i < parts.size(); ++i) {
        std::string key, value = parts[i];
        size_t eq = value.find('=');
        if (eq != std::string::npos) {
            key = value.substr(0, eq);
            value.erase(0, eq + 1);
        }
        std::string unquoted;
        for (char c : value)
            if (c != '"') unquoted += c;
        p.params.emplace_back(key, unquoted);
    }
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string quotedPrintable(const std::string& v) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        int h = i + 2 < v.size() + 0 && v[i] == '=' ? hexDigit(v[i + 1]) : -1;
        int l = h >= 0 ? hexDigit(v[i + 2]) : -1;
        if (v[i] == '=' && h >= 0 && l >= 0) {
            out += static_cast<char>(h * 16 + l);
            i += 2;
        } else {
            out += v[i];
        }
    }
    return out;
}

// The value's bytes as UTF-8: QUOTED-PRINTABLE decoded, then converted from its CHARSET.
// Values without a CHARSET (or with one not known) that are not UTF-8 are read as
// Windows-1252.
std::string decodedValue(const Property& p) {
    std::string v = p.hasParam("", "QUOTED-PRINTABLE") ? quotedPrintable(p.value) : p.value;
    std::string charset = p.param("CHARSET");
    if (!charset.empty() && !equalNoCase(charset, "UTF-8") && !equalNoCase(charset, "UTF8")) {
        std::string out;
        if (TextToUtf8(charset.c_str(), v.data(), v.size(), out)) return out;
    }
    return isValidUtf8(v) ? v : windows1252ToUtf8(v);
}

// The components of a structured value (N, ORG, ADR), split at unescaped semicolons, each
// with its escapes undone: \\ \; \, and \n (a line break).
std::vector<std::string> components(const std::string& v) {
    std::vector<std::string> out(1);
    for (size_t i = 0; i < v.size(); ++i) {
        char c = v[i];
        if (c == '\\' && i + 1 < v.size()) {
            char n = v[++i];
            if (n == 'n' || n == 'N')
                out.back() += '\n';
            else if (n == '\\' || n == ';' || n == ',' || n == ':')
                out.back() += n;
            else {
                out.back() += '\\';
                out.back() += n;
            }
        } else if (c == ';') {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

std::string text(const std::string& v) {
    std::vector<std::string> c = components(v);
    std::string s = c[0];
    // An unescaped semicolon in a text value (2.1 writers) is kept as it stands.
    for (size_t i = 1; i < c.size(); ++i)
        s += ";" + c[i];
    return s;
}

std::string at(const std::vector<std::string>& c, size_t i) {
    return i < c.size() ? c[i] : std::string();
}

struct Card {
    std::string fn, n, org;
    int fnRank = 0;               // 0: none yet; lower ranks are preferred
    std::vector<std::string> adr; // the chosen address's components
    int adrRank = 0;
    std::string label; // the address as a whole (LABEL, or 4.0's LABEL parameter of ADR)
    int labelRank = 0;
    bool inCard = false;
};

// The preference of an address: PREF=n (4.0) gives n; TYPE=pref or a bare PREF (2.1, 3.0)
// counts as 1; an address without it ranks after every preferred one.
int rankOf(const Property& p) {
    std::string pref = p.param("PREF");
    if (!pref.empty()) {
        int n = std::atoi(pref.c_str());
        return n >= 1 && n <= 100 ? n : 100;
    }
    return p.hasParam("", "PREF") ? 1 : 101;
}

// The name of a card: an FN in no particular language (without LANGUAGE or ALTID, the one a
// card has for everyone), then the preferred, then the first.
int fnRankOf(const Property& p) {
    bool alternative = !p.param("LANGUAGE").empty() || !p.param("ALTID").empty();
    return (alternative ? 200 : 0) + rankOf(p);
}

bool hasText(const std::string& s) { return s.find_first_not_of(" \t\r\n") != std::string::npos; }

bool emitCard(const Card& c, const EntrySink& add, SourceReport& r) {
    bool hasAddress = false;
    for (const std::string& part : c.adr)
        if (hasText(part)) hasAddress = true;
    if (!hasAddress && !hasText(c.label)) {
        ++r.skipped;
        return false;
    }
    AddressFields a;
    a.name = c.fn;
    if (a.name.find_first_not_of(' ') == std::string::npos) {
        // N: family; given; additional; prefixes; suffixes, written in the order of speech.
        std::vector<std::string> n = components(c.n);
        for (size_t i : {3u, 1u, 2u, 0u, 4u})
            if (!at(n, i).empty()) a.name += (a.name.empty() ? "" : " ") + at(n, i);
    }
    std::vector<std::string> org = components(c.org);
    for (const std::string& o : org)
        if (!o.empty()) a.company += (a.company.empty() ? "" : ", ") + o;
    if (a.name.empty()) std::swap(a.name, a.company);
    // ADR: post office box; extended address; street; locality; region; postal code; country.
    a.address1 = at(c.adr, 2);
    a.address2 = at(c.adr, 1);
    a.address3 = at(c.adr, 0);
    a.city = at(c.adr, 3);
    a.state = at(c.adr, 4);
    a.postalCode = at(c.adr, 5);
    a.country = at(c.adr, 6);
    if (!hasAddress) {
        // Only the address as printed on an envelope: its lines, below the name.
        std::string label = text(c.label);
        size_t start = 0;
        while (start <= label.size()) {
            size_t end = label.find_first_of("\r\n", start);
            if (end == std::string::npos) end = label.size();
            std::string line = label.substr(start, end - start);
            size_t x = line.find_first_not_of(" \t"), y = line.find_last_not_of(" \t");
            if (x != std::string::npos) line = line.substr(x, y - x + 1);
            // A label that begins with the name does not repeat it.
            if (x != std::string::npos && !(a.labelLines.empty() && line == a.name))
                a.labelLines.push_back(line);
            start = end + 1;
        }
    }
    std::vector<std::string> lines = addressFieldLines(a);
    if (lines.empty()) {
        ++r.skipped;
        return false;
    }
    add(joinEntryLines(lines));
    ++r.entries;
    return true;
}

} // namespace

namespace {

// Physical lines taken from the text as it comes in, unfolded into content lines and handled
// one at a time; one line (at most ADDRESS_LINE_LIMIT bytes) is held.
class VcardEntryReader : public AddressTextReader {
  public:
    explicit VcardEntryReader(const EntrySink& sink) : add(sink) {}

    bool feed(std::string_view text) override {
        if (overLimit) return false;
        pending.append(text);
        size_t pos = 0;
        while (pos < pending.size()) {
            size_t end = pending.find_first_of("\r\n", pos);
            // A CR at the end may be the first half of CR LF: it waits for the next piece.
            if (end == std::string::npos || (pending[end] == '\r' && end + 1 == pending.size()))
                break;
            size_t next = end + 1;
            if (pending[end] == '\r' && pending[next] == '\n') ++next;
            physicalLine(std::string_view(pending).substr(pos, end - pos));
            pos = next;
            if (overLimit) break;
        }
        pending.erase(0, pos);
        if (pending.size() > ADDRESS_LINE_LIMIT) stop();
        return !overLimit;
    }

    void finish() override {
        if (overLimit) return;
        if (!pending.empty()) {
            std::string_view rest(pending);
            if (rest.back() == '\r') rest.remove_suffix(1);
            physicalLine(rest);
        }
        pending.clear();
        if (overLimit) return;
        handle(logical);
        // A last card without its END still counts.
        if (depth > 0 && card.inCard) emitCard(card, add, report);
    }

  private:
    void stop() {
        overLimit = true;
        report.overLimit = true;
        pending.clear();
        logical.clear();
    }

    void physicalLine(std::string_view physical) {
        if (quotedPrintableLine && !logical.empty() && logical.back() == '=') {
            // A soft line break of quoted-printable: the value goes on in this line.
            logical.pop_back();
            logical.append(physical);
        } else if (!physical.empty() && (physical[0] == ' ' || physical[0] == '\t') &&
                   !logical.empty()) {
            // A folded line goes on after its first blank.
            logical.append(physical.substr(1));
        } else {
            handle(logical);
            logical.assign(physical);
            size_t colon = logical.find(':');
            quotedPrintableLine =
                colon != std::string::npos &&
                containsNoCase(std::string_view(logical).substr(0, colon), "QUOTED-PRINTABLE");
        }
        if (logical.size() > ADDRESS_LINE_LIMIT) stop();
    }

    void handle(const std::string& line) {
        Property p;
        if (line.empty() || !parseProperty(line, p)) return;
        if (equalNoCase(p.name, "BEGIN") && equalNoCase(p.value, "VCARD")) {
            if (depth++ == 0) card = Card();
            card.inCard = true;
            return;
        }
        if (equalNoCase(p.name, "END") && equalNoCase(p.value, "VCARD")) {
            if (depth > 0 && --depth == 0) {
                emitCard(card, add, report);
                card.inCard = false;
            }
            return;
        }
        if (depth != 1) return;
        if (equalNoCase(p.name, "FN")) {
            int rank = fnRankOf(p);
            if (card.fnRank == 0 || rank < card.fnRank) {
                card.fn = text(decodedValue(p));
                card.fnRank = rank;
            }
        } else if (equalNoCase(p.name, "LABEL")) {
            int rank = rankOf(p);
            if (card.labelRank == 0 || rank < card.labelRank) {
                card.label = decodedValue(p);
                card.labelRank = rank;
            }
        } else if (equalNoCase(p.name, "N"))
            card.n = decodedValue(p);
        else if (equalNoCase(p.name, "ORG"))
            card.org = decodedValue(p);
        else if (equalNoCase(p.name, "ADR")) {
            int rank = rankOf(p);
            if (card.adrRank == 0 || rank < card.adrRank) {
                card.adr = components(decodedValue(p));
                card.adrRank = rank;
                // Parameter values write a line break as ^n (and ^^ for ^).
                std::string label;
                const std::string raw = p.param("LABEL");
                for (size_t i = 0; i < raw.size(); ++i)
                    if (raw[i] == '^' && i + 1 < raw.size() &&
                        (raw[i + 1] == 'n' || raw[i + 1] == '^')) {
                        label += raw[++i] == 'n' ? '\n' : '^';
                    } else {
                        label += raw[i];
                    }
                if (!label.empty() && (card.labelRank == 0 || rank < card.labelRank)) {
                    card.label = label;
                    card.labelRank = rank;
                }
            }
        }
    }

    EntrySink add;
    std::string pending, logical;
    bool quotedPrintableLine = false, overLimit = false;
    Card card;
    int depth = 0; // cards inside a card (2.1's AGENT) are not addresses of their own
};

} // namespace

std::unique_ptr<AddressTextReader> makeVcardReader(const EntrySink& add) {
    return std::make_unique<VcardEntryReader>(add);
}

SourceReport readVcardEntries(std::string_view t, const EntrySink& add) {
    VcardEntryReader reader(add);
    // In the pieces a file is read in.
    bool going = true;
    for (size_t at = 0; going && at < t.size(); at += 1 << 16)
        going = reader.feed(t.substr(at, 1 << 16));
    reader.finish();
    return reader.report;
}
