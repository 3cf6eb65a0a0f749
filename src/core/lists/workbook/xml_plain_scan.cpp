/*
 * Scans a worksheet part's XML in pieces and turns it into the same start, end, text and prefix
 * calls that expat would make for those bytes. Scan walks the bytes and hands text runs to Text
 * and whole tags to Tag, which sends each one to Declaration, StartTag or EndTag. Start tags pass
 * through ReadAttributes, DeclarePrefixes and BuildAttributes, and names go through Resolve behind
 * a small cache. State carries across calls: whether the root opened or closed, the stack of open
 * names and the root's prefixes. The caller must therefore offer the unused bytes again together
 * with the ones after them. The first failure is kept, and every later step stops.
 */
#include "lists/workbook/xml_plain_scan.h"

#include <charconv>
#include <cstring>

#include "lists/workbook/cell.h"

namespace zolvane::lists::workbook {

namespace {

constexpr std::size_t npos = std::string_view::npos;
// Text without a tag after it waits for more bytes up to this size.
constexpr std::size_t kLongText = 1 << 20;
// Given where the markup may be well formed but is not plain: a '<!', a later '<?', a reference or
// line end in an attribute value, or a namespace declaration below the root.
constexpr const char* kChanged = "the part changed while it was read";
constexpr const char* kBadDeclaration = "the XML is damaged: its declaration is not well formed";
// The namespace that the prefix "xml" is bound to without any declaration; Resolve uses it.
constexpr const char* kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

// Equal bytes; names are a character or two, too short for memcmp to pay.
bool Same(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

bool Space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// UTF-8 that XML allows: no control characters but tab and line ends, no
// surrogates, no overlong forms.
bool ValidChars(std::string_view s) {
    // ASCII from 0x20 passes a byte at a time. A lead byte from 0xC2 on sets how many continuation
    // bytes follow, so two-byte overlong forms can never start. Example: C3 A9 gives cp = (0x03 <<
    // 6) | 0x29 = 0xE9.
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* e = p + s.size();
    while (p < e) {
        const unsigned char c = *p;
        if (c >= 0x20 && c < 0x80) {
            ++p;
            continue;
        }
        if (c < 0x20) {
            if (c != '\t' && c != '\n' && c != '\r') return false;
            ++p;
            continue;
        }
        int more = 0;
        std::uint32_t cp = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1, cp = c & 0x1Fu;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2, cp = c & 0x0Fu;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3, cp = c & 0x07u;
        } else {
            return false;
        }
        // The lead byte and the `more` bytes after it must all lie before e.
        if (e - p <= more) return false;
        for (int k = 1; k <= more; ++k) {
            if ((p[k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[k] & 0x3Fu);
        }
        // Three-byte forms below 0x800 are overlong, and four-byte forms must lie in
        // 0x10000..0x10FFFF. Surrogates and the noncharacters FFFE and FFFF are refused as well.
        if ((more == 2 && cp < 0x800) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF)
            return false;
        p += more + 1;
    }
    return true;
}

// ASCII bytes a name may hold: 1 anywhere, 2 after its first character.
struct NameBytes {
    // Indexed by byte; 0 means the byte may not appear in a name. The table is built at compile
    // time.
    unsigned char kind[128] = {};
    constexpr NameBytes() {
        for (int c = 'a'; c <= 'z'; ++c) kind[c] = kind[c - 'a' + 'A'] = 1;
        kind['_'] = kind[':'] = 1;
        for (int c = '0'; c <= '9'; ++c) kind[c] = 2;
        kind['-'] = kind['.'] = 2;
    }
};
constexpr NameBytes kNameBytes;

// An XML name in ASCII, with at most one colon, not at either end. (The
// quick scan leaves names beyond ASCII to expat.)
bool ValidName(std::string_view name) {
    // A colon at either end would leave an empty prefix or an empty local name.
    if (name.empty() || name.front() == ':' || name.back() == ':') return false;
    int colons = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned char u = static_cast<unsigned char>(name[i]);
        // Bytes from 0x80 on count as 0, so any name beyond ASCII is refused here.
        const unsigned char kind = u < 0x80 ? kNameBytes.kind[u] : 0;
        if (kind == 0 || (kind == 2 && i == 0)) return false;
        colons += u == ':';
    }
    // Example: "x:c" passes, while "a:b:c" has two colons and fails.
    return colons <= 1;
}

// One reference's character ("amp", "#65", "#x41"); false for any other.
bool Reference(std::string_view name, std::string& out) {
    if (name == "amp") return out.push_back('&'), true;
    if (name == "lt") return out.push_back('<'), true;
    if (name == "gt") return out.push_back('>'), true;
    if (name == "quot") return out.push_back('"'), true;
    if (name == "apos") return out.push_back('\''), true;
    // A numeric reference is "#" with decimal digits or "#x" with hex digits. Example: "#x41"
    // takes the digits "41" in base 16, so cp is 0x41, and "A" is appended.
    if (name.size() < 2 || name[0] != '#') return false;
    const bool hex = name[1] == 'x';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    std::uint32_t cp = 0;
    auto [end, ec] =
        std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
    // The digits must fill the rest exactly, so "#6z" fails. So do a sign and an empty digit
    // string ("#" or "#x").
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) return false;
    // These are the code points XML allows as characters; any other, such as "#0", is refused
    // rather than written.
    const bool allowed = cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
                         (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
    if (!allowed) return false;
    AppendUtf8Code(cp, out);
    return true;
}

// Character data as expat gives it: references replaced, line ends "\n".
bool DecodeText(std::string_view text, std::string& out) {
    // Example: "a&lt;b\r\nc" becomes "a<b\nc", and a lone "\r" also becomes "\n".
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            out.push_back('\n');
            // A CR LF pair counts as one line end.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (c != '&') {
            out.push_back(c);
        } else {
            // A reference runs to the next ';'. If there is none, or Reference does not know the
            // name, the whole text is refused.
            const std::size_t semi = text.find(';', i);
            if (semi == npos || !Reference(text.substr(i + 1, semi - i - 1), out)) return false;
            i = semi;
        }
    }
    return true;
}

// A byte other than printable ASCII, tab and line ends.
bool Unusual(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Only runs holding such bytes go through ValidChars; plain runs need no UTF-8 check.
    return u >= 0x80 || (u < 0x20 && u != '\t' && u != '\n' && u != '\r');
}

// Where a tag starting at `from` ends (just past its '>'); npos when the
// bytes end first. bad: a '<' inside it; unusual: it holds a byte Unusual()
// finds.
std::size_t TagEnd(std::string_view b, std::size_t from, bool& bad, bool& unusual) {
    // Tracks quotes so that a '>' or '<' inside an attribute value does not end the tag;
    // ReadAttributes later refuses such a '<'. `unusual` is only ever set here, never cleared.
    char quote = 0;
    for (std::size_t j = from + 1; j < b.size(); ++j) {
        const char c = b[j];
        unusual = unusual || Unusual(c);
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return j + 1;
        } else if (c == '<') {
            bad = true;
            // Returns the position of the '<' rather than npos, so the caller can tell this case
            // from an unfinished tag.
            return j;
        }
    }
    return npos;
}

// A value the XML declaration allows for its version, encoding or
// standalone.
bool DeclarationValue(int which, std::string_view v) {
    // which: 0 for version, 1 for encoding, 2 for standalone. An encoding must begin with a letter
    // and may not hold ':'. A version may hold letters, digits, '.', '_', '-' and ':'.
    if (v.empty()) return false;
    if (which == 2) return v == "yes" || v == "no";
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (which == 1 && !letter(v[0])) return false;
    for (char c : v)
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '.' && c != '_' && c != '-' &&
            (which == 1 || c != ':'))
            return false;
    return true;
}

bool Utf8Name(std::string_view v) {
    // The comparison ignores case, so "utf-8" is taken as well.
    std::string upper(v);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper == "UTF-8";
}

bool NamespaceDeclaration(std::string_view name) {
    // True for "xmlns" and "xmlns:x", but not for a name such as "xmlnsx".
    return name.size() >= 5 && name.substr(0, 5) == "xmlns" && (name.size() == 5 || name[5] == ':');
}

// Where a long text without a tag may be cut: not inside a reference, a
// UTF-8 sequence or a CR LF pair.
std::size_t SafeCut(std::string_view b, std::size_t from) {
    // Starts at the end and steps back. It stops before an '&' whose ';' has not arrived yet, then
    // over up to three continuation bytes and the lead byte before them, then before a trailing CR
    // whose LF may come next. Example: "ab&am" cuts at 2. A whole UTF-8 sequence at the end is
    // held back too, and is scanned with the next bytes.
    std::size_t cut = b.size();
    const std::size_t amp = b.rfind('&');
    if (amp != npos && amp >= from && b.find(';', amp) == npos) cut = amp;
    for (int k = 0; k < 3 && cut > from && (static_cast<unsigned char>(b[cut - 1]) & 0xC0) == 0x80;
         ++k)
        --cut;
    if (cut > from && static_cast<unsigned char>(b[cut - 1]) >= 0xC0) --cut;
    if (cut > from && b[cut - 1] == '\r') --cut;
    return cut;
}

}  // namespace

bool PlainXmlScanner::Fail(const char* why) {
    // Only the first reason is kept; returning false lets callers write return Fail(...).
    if (m_error.empty()) m_error = why;
    return false;
}

std::size_t PlainXmlScanner::Scan(std::string_view b, std::uint64_t base, bool last,
                                  Events& events) {
    std::size_t i = 0;
    // At the very start of the document, waits for three bytes so that a byte order mark split
    // across reads is still seen.
    if (base == 0 && !m_started) {
        if (b.size() < 3 && !last) return 0;
        // The UTF-8 byte order mark is skipped and gives no event; it does not set m_started.
        if (b.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
    }
    while (i < b.size() && m_error.empty() && !events.Stopped()) {
        if (b[i] != '<') {
            std::size_t upto = i;
            while (upto < b.size() && b[upto] != '<') ++upto;
            if (upto == b.size()) {
                // While more bytes are to come, text that runs to the end waits so it reaches the
                // handler whole. Once it is kLongText long, it is cut where SafeCut allows
                // instead.
                if (!last && b.size() - i < kLongText) return i;
                upto = last ? b.size() : SafeCut(b, i);
                // Nothing can be cut yet, so the caller must bring more bytes.
                if (upto == i) return i;
            }
            if (!Text(b.substr(i, upto - i), events)) return i;
            i = upto;
            continue;
        }
        if (i + 1 >= b.size() && !last) return i;
        // A '<!' begins a comment, a CDATA section or a document type, and this scanner takes none
        // of them.
        if (i + 1 < b.size() && b[i + 1] == '!') {
            Fail(kChanged);
            return i;
        }
        bool bad = false, unusual = false;
        const std::size_t end = TagEnd(b, i, bad, unusual);
        if (bad) {
            Fail("the XML is damaged: a tag holds a '<'");
            return i;
        }
        // An unfinished tag waits for more bytes; at the end of the document it is damage.
        if (end == npos) {
            if (last) Fail("the XML is damaged: the document ends inside a tag");
            return i;
        }
        if (unusual && !ValidChars(b.substr(i, end - i))) {
            Fail("the XML is damaged: it holds a character XML does not allow");
            return i;
        }
        // base + i and base + end are the tag's positions in the document, passed on as the
        // event's start and end.
        if (!Tag(b.substr(i, end - i), base + i, base + end, events)) return i;
        i = end;
    }
    // At the end the root must have closed. A scan that a handler stopped, or that already failed,
    // is not judged here.
    if (last && i == b.size() && m_error.empty() && !events.Stopped() && !m_rootClosed)
        Fail("the XML is damaged: the document ends too early");
    return i;
}

bool PlainXmlScanner::Text(std::string_view text, Events& events) {
    // Any text, even blanks, counts as started, so a declaration after it is refused by Tag.
    m_started = true;
    bool unusual = false, special = false;
    for (char c : text) {
        unusual = unusual || Unusual(c);
        special = special || c == '&' || c == '\r';
    }
    if (unusual && !ValidChars(text))
        return Fail("the XML is damaged: it holds a character XML does not allow");
    // Before and after the root only blanks may appear, and they give no event.
    if (!m_rootOpened || m_rootClosed) {
        for (char c : text)
            if (!Space(c)) return Fail("the XML is damaged: text lies outside the root element");
        return true;
    }
    // Without an '&' or a CR, the handler gets a pointer into the scanned bytes themselves.
    if (!special) {
        events.Text(text.data(), static_cast<int>(text.size()));
        return true;
    }
    // m_decoded is reused, so its bytes stay valid only until the next text run.
    if (!DecodeText(text, m_decoded)) return Fail("the XML is damaged: a reference is unknown");
    events.Text(m_decoded.data(), static_cast<int>(m_decoded.size()));
    return true;
}

bool PlainXmlScanner::Tag(std::string_view tag, std::uint64_t start, std::uint64_t end,
                          Events& events) {
    const bool first = !m_started;
    m_started = true;
    // The shortest tag accepted is three bytes, as in "<c>".
    if (tag.size() < 3) return Fail("the XML is damaged: an empty tag");
    // A '<?' is taken only as the first token, where it is the declaration; any later one is
    // refused.
    if (tag[1] == '?') return first ? Declaration(tag) : Fail(kChanged);
    if (tag[1] == '/') return EndTag(tag, start, end, events);
    return StartTag(tag, start, end, events);
}

// The XML declaration: version, then encoding and standalone if given, as
// expat reads it; only UTF-8 is taken.
bool PlainXmlScanner::Declaration(std::string_view tag) {
    // The tag must start with "<?xml" and end with "?>". A tag such as "<?xml-stylesheet ...?>"
    // fails at its first pseudo-attribute, which has no blank before it.
    if (tag.size() < 7 || tag.substr(0, 5) != "<?xml" || tag.substr(tag.size() - 2) != "?>")
        return Fail(kChanged);
    const std::string_view body = tag.substr(5, tag.size() - 7);
    std::size_t i = 0;
    int next = 0;  // version, encoding, standalone
    while (i < body.size()) {
        const std::size_t blank = i;
        while (i < body.size() && Space(body[i])) ++i;
        if (i == body.size()) break;
        const bool spaced = i > blank;
        std::size_t nameEnd = i;
        while (nameEnd < body.size() && body[nameEnd] >= 'a' && body[nameEnd] <= 'z') ++nameEnd;
        const std::string_view name = body.substr(i, nameEnd - i);
        i = nameEnd;
        while (i < body.size() && Space(body[i])) ++i;
        if (!spaced || i >= body.size() || body[i] != '=') return Fail(kBadDeclaration);
        ++i;
        while (i < body.size() && Space(body[i])) ++i;
        const char quote = i < body.size() ? body[i] : '\0';
        const std::size_t close = quote == '"' || quote == '\'' ? body.find(quote, i + 1) : npos;
        if (close == npos) return Fail(kBadDeclaration);
        const std::string_view value = body.substr(i + 1, close - i - 1);
        i = close + 1;
        const int which = name == "version"      ? 0
                          : name == "encoding"   ? 1
                          : name == "standalone" ? 2
                                                 : 3;
        // The pseudo-attributes must come in the order version, encoding, standalone, each at most
        // once, and `next` is one past the last one read. Example: version and then standalone set
        // next to 1 and then 3, so an encoding after that fails because 1 < 3.
        if (which < next || which == 3 || (next == 0 && which != 0) ||
            !DeclarationValue(which, value))
            return Fail(kBadDeclaration);
        next = which + 1;
        if (which == 1 && !Utf8Name(value)) return Fail("the part is not in UTF-8");
    }
    // A declaration without any pseudo-attribute, such as "<?xml ?>", fails.
    return next > 0 || Fail(kBadDeclaration);
}

bool PlainXmlScanner::StartTag(std::string_view tag, std::uint64_t start, std::uint64_t end,
                               Events& events) {
    // An empty-element tag ends in "/>". body drops the '<' and the closing "/>" or ">".
    const bool empty = tag[tag.size() - 2] == '/';
    const std::string_view body = tag.substr(1, tag.size() - (empty ? 3 : 2));
    std::size_t i = 0;
    while (i < body.size() && !Space(body[i])) ++i;
    const std::string_view qname = body.substr(0, i);
    if (!ValidName(qname)) return Fail("the XML is damaged: a name is not well formed");
    // Refuses a second root element.
    if (m_rootClosed) return Fail("the XML is damaged: there is more after the root element");
    const bool root = !m_rootOpened;
    m_rootOpened = true;
    // Attributes are read before ElementName so that the root's own namespace declarations are
    // known when its name is resolved.
    if (!Attributes(body, i, root, events)) return false;
    const char* name = ElementName(qname);
    if (!name) return false;
    // Pushes the name as written; EndTag compares against it without resolving.
    m_opens.push_back(m_open.size());
    m_open += qname;
    events.Start(name, m_attributes.data(), start, end);
    // An empty element gives End at once, with its end position as both start and end. If a
    // handler stopped at Start, the element stays open and no End follows.
    if (!empty || events.Stopped()) return true;
    m_open.resize(m_opens.back());
    m_opens.pop_back();
    m_rootClosed = m_opens.empty();
    events.End(name, end, end);
    return true;
}

bool PlainXmlScanner::EndTag(std::string_view tag, std::uint64_t start, std::uint64_t end,
                             Events& events) {
    // The name between "</" and ">", with trailing blanks dropped. A blank before the name stays
    // part of it, so that name cannot match.
    std::string_view name = tag.substr(2, tag.size() - 3);
    while (!name.empty() && Space(name.back())) name.remove_suffix(1);
    if (m_opens.empty() || !Same(std::string_view(m_open).substr(m_opens.back()), name))
        return Fail("the XML is damaged: an end tag does not match its start tag");
    m_open.resize(m_opens.back());
    m_opens.pop_back();
    m_rootClosed = m_opens.empty();
    const char* resolved = ElementName(name);
    if (!resolved) return false;
    events.End(resolved, start, end);
    return true;
}

// The attributes of a start tag from i on into m_attributes; the root's
// namespace declarations are taken and reported instead.
bool PlainXmlScanner::Attributes(std::string_view body, std::size_t i, bool root, Events& events) {
    return ReadAttributes(body, i) && DeclarePrefixes(root, events) && BuildAttributes();
}

bool PlainXmlScanner::ReadAttributes(std::string_view body, std::size_t i) {
    // m_found holds views into the tag's bytes, which are valid only while this tag is handled.
    m_found.clear();
    while (i < body.size()) {
        const std::size_t blank = i;
        while (i < body.size() && Space(body[i])) ++i;
        if (i >= body.size()) break;
        // Each attribute must follow a blank, so "<c r=\"A1\"t=\"s\">" fails.
        const bool spaced = i > blank;
        const std::size_t nameStart = i;
        while (i < body.size() && body[i] != '=' && !Space(body[i])) ++i;
        const std::string_view name = body.substr(nameStart, i - nameStart);
        while (i < body.size() && Space(body[i])) ++i;
        if (!spaced || !ValidName(name) || i >= body.size() || body[i] != '=')
            return Fail("the XML is damaged: an attribute is not well formed");
        ++i;
        while (i < body.size() && Space(body[i])) ++i;
        const char quote = i < body.size() ? body[i] : '\0';
        std::size_t close = i + 1;
        bool lt = false, plain = true;
        // Scans to the matching quote, noting any '<' and any '&', tab or line end, which would
        // change the value expat reports.
        for (; close < body.size() && body[close] != quote; ++close) {
            const char c = body[close];
            lt = lt || c == '<';
            plain = plain && c != '&' && c != '\t' && c != '\n' && c != '\r';
        }
        // Covers an unquoted value and a missing closing quote.
        if ((quote != '"' && quote != '\'') || close >= body.size())
            return Fail("the XML is damaged: an attribute is not well formed");
        if (lt) return Fail("the XML is damaged: an attribute holds a '<'");
        // Such values would need decoding or normalising, which this scanner does not do.
        if (!plain) return Fail(kChanged);
        for (const auto& [other, v] : m_found)
            if (Same(other, name)) return Fail("the XML is damaged: an attribute is given twice");
        m_found.emplace_back(name, body.substr(i + 1, close - i - 1));
        i = close + 1;
    }
    return true;
}

bool PlainXmlScanner::DeclarePrefixes(bool root, Events& events) {
    for (const auto& [name, value] : m_found) {
        if (!NamespaceDeclaration(name)) continue;
        if (!root) return Fail(kChanged);
        // "xmlns" gives the empty prefix, the default namespace, while "xmlns:x" gives "x"; the
        // min keeps substr within the name.
        const std::string prefix(name.substr(std::min<std::size_t>(name.size(), 6)));
        // Only the default namespace may be set to an empty value.
        if (!prefix.empty() && value.empty())
            return Fail("the XML is damaged: a prefix is bound to nothing");
        m_prefixes.emplace_back(prefix, value);
        // As with expat, the default namespace is reported with a null prefix.
        events.Prefix(prefix.empty() ? nullptr : prefix.c_str(), m_prefixes.back().second.c_str());
    }
    return true;
}

// The attributes as expat gives them: name and value, each ending in a NUL.
bool PlainXmlScanner::BuildAttributes() {
    // All names and values go into one buffer first, and pointers are taken only afterwards,
    // because appending may move the buffer. Example: r="A1" gives the bytes "r\0A1\0", pointers
    // to "r" and "A1", and then the closing null.
    m_attributeBytes.clear();
    m_attributeAt.clear();
    std::string resolved;
    for (const auto& [name, value] : m_found) {
        if (NamespaceDeclaration(name)) continue;
        m_attributeAt.push_back(m_attributeBytes.size());
        // A name without a prefix has no namespace and is kept as written.
        if (name.find(':') == npos) {
            m_attributeBytes += name;
        } else {
            if (!Resolve(name, false, resolved)) return false;
            m_attributeBytes += resolved;
        }
        m_attributeBytes.push_back('\0');
        m_attributeAt.push_back(m_attributeBytes.size());
        m_attributeBytes += value;
        m_attributeBytes.push_back('\0');
    }
    m_attributes.clear();
    for (std::size_t at : m_attributeAt) m_attributes.push_back(m_attributeBytes.data() + at);
    m_attributes.push_back(nullptr);
    return true;
}

// An element's name as expat gives it. A sheet uses a handful of names, all
// on the root's namespaces: each is resolved once.
const char* PlainXmlScanner::ElementName(std::string_view qname) {
    // Looked up by the name as written. m_elementNames is a deque, so earlier entries stay in
    // place as more are added.
    for (const auto& [written, resolved] : m_elementNames)
        if (Same(written, qname)) return resolved.c_str();
    std::string resolved;
    if (!Resolve(qname, true, resolved)) return nullptr;
    // Past 64 names, the cache starts over.
    if (m_elementNames.size() >= 64) m_elementNames.clear();
    m_elementNames.emplace_back(std::string(qname), std::move(resolved));
    return m_elementNames.back().second.c_str();
}

// A name as expat gives it: "uri|local" where it has a namespace.
bool PlainXmlScanner::Resolve(std::string_view qname, bool element, std::string& out) {
    // An element without a prefix takes the default namespace; an attribute without one takes
    // none. The latest declaration of a prefix wins. Example: with "" bound to U, "c" resolves to
    // "U|c", and "x:r" needs "x" declared or fails.
    const std::size_t colon = qname.find(':');
    const std::string_view prefix = colon == npos ? std::string_view() : qname.substr(0, colon);
    const std::string_view local = colon == npos ? qname : qname.substr(colon + 1);
    const std::string* uri = nullptr;
    if (colon != npos || element)
        for (auto it = m_prefixes.rbegin(); it != m_prefixes.rend() && !uri; ++it)
            if (it->first == prefix) uri = &it->second;
    out.clear();
    // A default namespace bound to nothing leaves the name bare.
    if (uri && !uri->empty()) {
        out += *uri;
        out.push_back('|');
    } else if (colon != npos) {
        // Only "xml" may be used without a declaration.
        if (prefix != "xml") return Fail("the XML is damaged: a prefix is not declared");
        out += kXmlNamespace;
        out.push_back('|');
    }
    out += local;
    return true;
}

}  // namespace zolvane::lists::workbook
