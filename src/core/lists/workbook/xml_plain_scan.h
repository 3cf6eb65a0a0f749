#pragma once

// A scanner for the plain markup that Excel and the usual libraries write
// worksheets in, several times as fast as expat: elements, attributes,
// text with the predefined and numeric references, namespaces declared on
// the root element. It gives the events expat gives for the same bytes
// (names as "uri|local", the same positions) and refuses everything else
// (comments, CDATA sections, processing instructions, a document type,
// attribute values that would need normalising, namespace declarations
// below the root) as well as markup that is not well formed. A worksheet is
// read through it only after the quick scan of its tags found it plain, so
// a refusal means the part is not what was measured.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zolvane::lists::workbook {

class PlainXmlScanner {
  public:
    struct Events {
        virtual ~Events() = default;
        virtual void Start(const char* name, const char** attributes, std::uint64_t start,
                           std::uint64_t end) = 0;
        virtual void End(const char* name, std::uint64_t start, std::uint64_t end) = 0;
        virtual void Text(const char* s, int n) = 0;
        virtual void Prefix(const char* prefix, const char* uri) = 0;
        // A handler stopped the document.
        virtual bool Stopped() const = 0;
    };

    // Scans the whole tokens at the front of bytes, which begin at
    // position base of the document; returns the bytes used. last: no
    // bytes follow. An error ends the scan for good.
    std::size_t Scan(std::string_view bytes, std::uint64_t base, bool last, Events& events);
    const std::string& Error() const { return m_error; }

  private:
    bool Text(std::string_view text, Events& events);
    bool Tag(std::string_view tag, std::uint64_t start, std::uint64_t end, Events& events);
    bool StartTag(std::string_view tag, std::uint64_t start, std::uint64_t end, Events& events);
    bool EndTag(std::string_view tag, std::uint64_t start, std::uint64_t end, Events& events);
    bool Declaration(std::string_view tag);
    bool Attributes(std::string_view tag, std::size_t i, bool root, Events& events);
    bool ReadAttributes(std::string_view body, std::size_t i);
    bool DeclarePrefixes(bool root, Events& events);
    bool BuildAttributes();
    const char* ElementName(std::string_view qname);
    bool Resolve(std::string_view qname, bool element, std::string& out);
    bool Fail(const char* why);

    std::string m_error;
    bool m_started = false;     // a byte other than the byte order mark was seen
    bool m_rootOpened = false;  // the root element began
    bool m_rootClosed = false;
    std::string m_open;                // the open elements' names, one after another
    std::vector<std::size_t> m_opens;  // where each starts in m_open
    std::vector<std::pair<std::string, std::string>> m_prefixes;     // from the root
    std::deque<std::pair<std::string, std::string>> m_elementNames;  // as written, resolved
    std::string m_decoded;
    std::string m_attributeBytes;
    std::vector<std::pair<std::string_view, std::string_view>> m_found;
    std::vector<std::size_t> m_attributeAt;
    std::vector<const char*> m_attributes;
};

}  // namespace zolvane::lists::workbook
