/*
 * Feeds a part's bytes, a chunk at a time, from a ByteSource to expat or to PlainXmlScanner, and
 * forwards their events to the owner's handlers. Listen sets the handlers, UsePlainScanner
 * switches Step to the scanner, and each Step reads and parses one chunk. When keeping bytes or
 * scanning, the pump holds a window of bytes starting at document position m_base. CopyTo writes
 * the unchanged stretches between events to a ByteSink, SkipTo passes over stretches being
 * replaced, and Trim frees the front of the window once nothing needs it. The free functions read
 * names and attributes in expat's form and rewrite single start tags.
 */
#include "lists/workbook/xml_pump.h"

#include <expat.h>

#include <strings.h>

#include <algorithm>
#include <cstring>

namespace zolvane::lists::workbook {

namespace {

// The number of bytes read per Step, and also the smallest front that Trim drops at once.
constexpr std::size_t kChunk = 1 << 16;

// Workbook parts never declare a document type; refusing one keeps entity
// tricks out.
void XMLCALL RefuseDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    // Fail stops expat at once, so no content events follow.
    static_cast<XmlPump*>(data)->Fail("the part declares a document type");
}

// Parts are written back byte for byte around the cells changed, in UTF-8:
// a part in any other encoding is not one Zolvane can change.
void XMLCALL CheckDeclaration(void* data, const XML_Char*, const XML_Char* encoding, int) {
    // A declaration without an encoding passes.
    if (encoding && ::strcasecmp(encoding, "UTF-8") != 0)
        static_cast<XmlPump*>(data)->Fail("the part is not in UTF-8");
}

}  // namespace

XmlPump::XmlPump(ByteSource& in, bool keep)
    : m_in(in), m_keep(keep), m_parser(XML_ParserCreateNS(nullptr, '|')) {
    m_chunk.resize(kChunk);
    if (!m_parser) {
        m_error = "out of memory";
        return;
    }
    XML_SetUserData(m_parser, this);
    XML_SetStartDoctypeDeclHandler(m_parser, RefuseDoctype);
    XML_SetXmlDeclHandler(m_parser, CheckDeclaration);
}

XmlPump::~XmlPump() {
    if (m_parser) XML_ParserFree(m_parser);
}

// owner comes back as the first argument of every handler. Expat gets a prefix callback only when
// a prefix handler is given, which the static Prefix relies on.
void XmlPump::Listen(void* owner, const Handlers& handlers) {
    m_owner = owner;
    m_handlers = handlers;
    XML_SetElementHandler(m_parser, &XmlPump::Start, &XmlPump::End);
    XML_SetCharacterDataHandler(m_parser, &XmlPump::Text);
    if (handlers.prefix) XML_SetStartNamespaceDeclHandler(m_parser, &XmlPump::Prefix);
}

// From then on, Step feeds the scanner instead of expat and keeps the window for it.
void XmlPump::UsePlainScanner() {
    m_plain = std::make_unique<PlainXmlScanner>();
}

void XmlPump::Start(const char* name, const char** attributes, std::uint64_t start,
                    std::uint64_t end) {
    // The scanner's positions are stored here, so EventStart and EventEnd report them while the
    // handler runs.
    m_eventStart = start;
    m_eventEnd = end;
    if (m_handlers.start) m_handlers.start(m_owner, name, attributes);
}

void XmlPump::End(const char* name, std::uint64_t start, std::uint64_t end) {
    m_eventStart = start;
    m_eventEnd = end;
    if (m_handlers.end) m_handlers.end(m_owner, name);
}

void XmlPump::Text(const char* s, int n) {
    if (m_handlers.text) m_handlers.text(m_owner, s, n);
}

void XmlPump::Prefix(const char* prefix, const char* uri) {
    if (m_handlers.prefix) m_handlers.prefix(m_owner, prefix, uri);
}

// These are expat's callbacks; during them, EventStart and EventEnd ask expat for the positions.
void XmlPump::Start(void* pump, const char* name, const char** attributes) {
    auto* p = static_cast<XmlPump*>(pump);
    if (p->m_handlers.start) p->m_handlers.start(p->m_owner, name, attributes);
}

void XmlPump::End(void* pump, const char* name) {
    auto* p = static_cast<XmlPump*>(pump);
    if (p->m_handlers.end) p->m_handlers.end(p->m_owner, name);
}

void XmlPump::Text(void* pump, const char* s, int n) {
    auto* p = static_cast<XmlPump*>(pump);
    if (p->m_handlers.text) p->m_handlers.text(p->m_owner, s, n);
}

void XmlPump::Prefix(void* pump, const char* prefix, const char* uri) {
    auto* p = static_cast<XmlPump*>(pump);
    // Listen registers this callback only when a prefix handler is set.
    p->m_handlers.prefix(p->m_owner, prefix, uri);
}

void XmlPump::Fail(std::string error) {
    if (m_error.empty()) m_error = std::move(error);
    // Stopping makes XML_Parse fail in Step, and since m_error is already set, expat's own message
    // does not replace it.
    XML_StopParser(m_parser, XML_FALSE);
}

bool XmlPump::Step() {
    // Once the end has been parsed or anything has failed, Step does nothing more.
    if (m_ended || Failed()) return false;
    const std::ptrdiff_t got = m_in.Read(m_chunk.data(), m_chunk.size());
    if (got < 0) {
        Fail("the part cannot be read");
        return false;
    }
    // A read of zero bytes marks the end; it is still passed on, with last set, so the parser can
    // finish.
    const bool last = got == 0;
    // Only the first chunk is checked, and a UTF-16 byte order mark in either byte order is
    // refused.
    if (m_size == 0 && got >= 2 &&
        ((m_chunk[0] == '\xFF' && m_chunk[1] == '\xFE') ||
         (m_chunk[0] == '\xFE' && m_chunk[1] == '\xFF'))) {
        Fail("the part is not in UTF-8");
        return false;
    }
    // Trim runs before the append, so the window holds only bytes still needed plus this chunk.
    if (m_keep || m_plain) {
        Trim();
        m_window.append(m_chunk.data(), static_cast<std::size_t>(got));
    }
    m_size += static_cast<std::uint64_t>(got);
    if (m_plain) return ScanPlain(last);
    if (XML_Parse(m_parser, m_chunk.data(), static_cast<int>(got), last) != XML_STATUS_OK) {
        if (m_error.empty())
            m_error =
                std::string("the XML is damaged: ") + XML_ErrorString(XML_GetErrorCode(m_parser));
        return false;
    }
    if (last) m_ended = true;
    return !Failed();
}

bool XmlPump::ScanPlain(bool last) {
    // pending is the window from the first byte the scanner has not used; bytes it held back are
    // offered again along with the new chunk.
    const std::string_view pending =
        std::string_view(m_window).substr(static_cast<std::size_t>(m_scanned - m_base));
    // Scan gets the document position m_scanned, so its event positions count from the start of
    // the part.
    m_scanned += m_plain->Scan(pending, m_scanned, last, *this);
    if (!m_plain->Error().empty() && m_error.empty()) m_error = m_plain->Error();
    if (Failed()) return false;
    if (last) m_ended = true;
    return true;
}

std::uint64_t XmlPump::EventStart() const {
    if (m_plain) return m_eventStart;
    const XML_Index i = XML_GetCurrentByteIndex(m_parser);
    // With expat, this is the position of the event under way; a negative index, given outside any
    // event, reads as 0.
    return i < 0 ? 0 : static_cast<std::uint64_t>(i);
}

std::uint64_t XmlPump::EventEnd() const {
    if (m_plain) return m_eventEnd;
    return EventStart() + static_cast<std::uint64_t>(XML_GetCurrentByteCount(m_parser));
}

// Drops the bytes no longer needed: those copied out, and with the plain
// scanner those it has scanned.
void XmlPump::Trim() {
    // With keep, bytes before m_copied are no longer needed. The scanner also needs everything
    // from m_scanned on, so the smaller position wins.
    std::uint64_t needed = m_keep ? m_copied : m_scanned;
    if (m_plain) needed = std::min(needed, m_scanned);
    const std::uint64_t dead = needed - m_base;
    // The front is dropped only once it is at least a chunk and at least half the window, so erase
    // runs seldom. Example: a 200 KiB window with 120 KiB dead drops 120 KiB, while 40 KiB dead
    // moves nothing.
    if (dead >= kChunk && dead * 2 >= m_window.size()) {
        m_window.erase(0, static_cast<std::size_t>(dead));
        m_base = needed;
    }
}

bool XmlPump::CopyTo(std::uint64_t pos, ByteSink& out) {
    // Bytes up to m_copied were already written or skipped.
    if (pos <= m_copied) return true;
    // Bytes not yet read cannot be copied, and m_copied stays put.
    if (pos > m_base + m_window.size()) return false;
    // Writes [m_copied, pos) and moves m_copied on even when the write fails.
    const bool ok = out.Write(Bytes(m_copied, pos));
    m_copied = pos;
    return ok;
}

void XmlPump::SkipTo(std::uint64_t pos) {
    // Bytes before pos will not be copied; m_copied never moves back.
    if (pos > m_copied) m_copied = pos;
}

std::string_view XmlPump::Bytes(std::uint64_t from, std::uint64_t to) const {
    // Empty when the range was trimmed off, runs backwards or has not been read yet.
    if (from < m_base || to < from || to > m_base + m_window.size()) return {};
    return std::string_view(m_window).substr(static_cast<std::size_t>(from - m_base),
                                             static_cast<std::size_t>(to - from));
}

XmlName SplitName(const char* name) {
    // Example: "uri|c" gives ns "uri" and local "c", while "c" gives an empty ns.
    const char* bar = std::strchr(name, '|');
    if (!bar) return {{}, name};
    return {std::string_view(name, static_cast<std::size_t>(bar - name)), bar + 1};
}

// attributes is expat's null-ended list of name and value pairs; returns the value, or nullptr
// when none matches.
const char* Attribute(const char** attributes, std::string_view ns, std::string_view local) {
    if (ns.empty()) {
        // Attributes without a prefix come without a namespace either.
        for (const char** a = attributes; *a; a += 2) {
            const char* n = a[0];
            std::size_t i = 0;
            while (i < local.size() && n[i] == local[i]) ++i;
            if (i == local.size() && n[i] == '\0') return a[1];
        }
        return nullptr;
    }
    for (const char** a = attributes; *a; a += 2) {
        XmlName n = SplitName(a[0]);
        if (n.local == local && n.ns == ns) return a[1];
    }
    return nullptr;
}

void AppendEscaped(std::string_view s, std::string& out) {
    bool plain = true;
    // A first pass finds whether anything needs escaping, so most strings are appended whole.
    for (char c : s) plain = plain && c != '&' && c != '<' && c != '>' && c != '"';
    if (plain) {
        out += s;
        return;
    }
    // The apostrophe is left as it is; WithAttribute always writes values in double quotes.
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out.push_back(c);
        }
    }
}

// Gives the prefix of a tag's element name together with its colon, as "x:" for "<x:c r=\"A1\">",
// and is empty when the name has none.
std::string_view TagPrefix(std::string_view tag) {
    std::size_t end = 1;
    while (end < tag.size() && tag[end] != ':' && tag[end] != ' ' && tag[end] != '>' &&
           tag[end] != '/' && tag[end] != '\t' && tag[end] != '\n' && tag[end] != '\r')
        ++end;
    if (end < tag.size() && tag[end] == ':') return tag.substr(1, end);
    return {};
}

// Returns tag with attribute qname set to value, or removed when value is null; a missing
// attribute is added before the closing "/>" or ">". Example: "<c r=\"A1\" t='s'>" with t and "n"
// gives "<c r=\"A1\" t=\"n\">", and with t and nullptr gives "<c r=\"A1\">".
std::string WithAttribute(std::string_view tag, std::string_view qname, const char* value) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    std::size_t i = 1;
    while (i < tag.size() && !space(tag[i]) && tag[i] != '>' && tag[i] != '/') ++i;
    // Walk the attributes: [spaceStart, valueEnd) is one attribute with the
    // blanks before it.
    std::size_t closing = std::string_view::npos;
    while (i < tag.size()) {
        const std::size_t spaceStart = i;
        while (i < tag.size() && space(tag[i])) ++i;
        if (i >= tag.size() || tag[i] == '>' || tag[i] == '/') {
            closing = spaceStart;
            break;
        }
        const std::size_t nameStart = i;
        while (i < tag.size() && tag[i] != '=' && !space(tag[i])) ++i;
        const std::string_view name = tag.substr(nameStart, i - nameStart);
        while (i < tag.size() && tag[i] != '"' && tag[i] != '\'') ++i;
        // When the rest is not well formed, the walk stops; closing stays unset, so nothing is
        // added.
        if (i >= tag.size()) break;
        const char quote = tag[i];
        const std::size_t valueStart = i + 1;
        const std::size_t valueEnd = tag.find(quote, valueStart);
        if (valueEnd == std::string_view::npos) break;
        i = valueEnd + 1;
        // Names are compared as written, prefix included.
        if (name != qname) continue;
        std::string out(tag.substr(0, value ? valueStart : spaceStart));
        if (value) {
            std::string escaped;
            AppendEscaped(value, escaped);
            // The copied front ends with the old quote, which becomes '"' to match the closing
            // quote added below.
            if (quote == '\'') out.back() = '"';
            out += escaped;
            out.push_back('"');
        }
        out += tag.substr(i);
        return out;
    }
    std::string out(tag);
    // When there is no value to add or no closing was found, the tag is returned unchanged.
    if (!value || closing == std::string_view::npos) return out;
    std::string attribute = " ";
    attribute += qname;
    attribute += "=\"";
    AppendEscaped(value, attribute);
    attribute += '"';
    out.insert(closing, attribute);
    return out;
}

}  // namespace zolvane::lists::workbook
