#pragma once

// Streams an XML document through expat a chunk at a time. When the
// document is being copied through, it keeps the bytes not yet copied out,
// so that a rewriter can copy them unchanged up to an element, put its own
// bytes in the element's place and skip the original ones.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "lists/workbook/byte_io.h"
#include "lists/workbook/xml_plain_scan.h"

struct XML_ParserStruct;

namespace zolvane::lists::workbook {

class XmlPump final : private PlainXmlScanner::Events {
  public:
    // keep: hold the bytes for copying through.
    XmlPump(ByteSource& in, bool keep);
    ~XmlPump() override;
    XmlPump(const XmlPump&) = delete;
    XmlPump& operator=(const XmlPump&) = delete;

    // The owner's handlers, called with the owner as their first argument
    // (the parser is namespace-aware: names come as "uri|local"). Set before
    // the first Step().
    struct Handlers {
        void (*start)(void* owner, const char* name, const char** attributes) = nullptr;
        void (*end)(void* owner, const char* name) = nullptr;
        void (*text)(void* owner, const char* s, int n) = nullptr;
        void (*prefix)(void* owner, const char* prefix, const char* uri) = nullptr;
    };
    void Listen(void* owner, const Handlers& handlers);
    // Reads the document with the scanner for plain markup instead of
    // expat (a document already found plain). Before the first Step().
    void UsePlainScanner();

    // Parses the next chunk. False once the document has ended or failed.
    bool Step();
    bool Ended() const { return m_ended; }
    bool Failed() const { return !m_error.empty(); }
    const std::string& Error() const { return m_error; }
    // Stops the parse from inside a handler, with the reason.
    void Fail(std::string error);

    // Where the event being handled starts and ends in the document.
    std::uint64_t EventStart() const;
    std::uint64_t EventEnd() const;
    // Every byte read so far.
    std::uint64_t Size() const { return m_size; }

    // Copying through: the document's bytes from the copy point up to pos go
    // to the sink; SkipTo moves the copy point without copying.
    bool CopyTo(std::uint64_t pos, ByteSink& out);
    void SkipTo(std::uint64_t pos);
    std::uint64_t CopyPoint() const { return m_copied; }
    // Kept bytes between two positions at or after the copy point.
    std::string_view Bytes(std::uint64_t from, std::uint64_t to) const;

  private:
    void Trim();
    bool ScanPlain(bool last);
    void Start(const char* name, const char** attributes, std::uint64_t start,
               std::uint64_t end) override;
    void End(const char* name, std::uint64_t start, std::uint64_t end) override;
    void Text(const char* s, int n) override;
    void Prefix(const char* prefix, const char* uri) override;
    bool Stopped() const override { return Failed(); }
    static void Start(void* pump, const char* name, const char** attributes);
    static void End(void* pump, const char* name);
    static void Text(void* pump, const char* s, int n);
    static void Prefix(void* pump, const char* prefix, const char* uri);

    ByteSource& m_in;
    bool m_keep;
    XML_ParserStruct* m_parser;
    std::string m_window;  // bytes from m_base on
    std::uint64_t m_base = 0;
    std::uint64_t m_copied = 0;
    std::uint64_t m_size = 0;
    bool m_ended = false;
    std::string m_error;
    std::string m_chunk;
    void* m_owner = nullptr;
    Handlers m_handlers;
    std::unique_ptr<PlainXmlScanner> m_plain;
    std::uint64_t m_scanned = 0;  // the plain scanner's position
    std::uint64_t m_eventStart = 0, m_eventEnd = 0;
};

// "uri|local" split at the separator; the namespace is empty for names
// without one.
struct XmlName {
    std::string_view ns;
    std::string_view local;
};
XmlName SplitName(const char* name);

// The value of an attribute by namespace and local name, or null.
const char* Attribute(const char** attributes, std::string_view ns, std::string_view local);

// Escapes text for an element's content or a double-quoted attribute.
void AppendEscaped(std::string_view utf8, std::string& out);

// A start tag with one attribute set to a value, or removed when value is
// null. qname is the attribute's name as written, prefix included.
std::string WithAttribute(std::string_view startTag, std::string_view qname, const char* value);

// The prefix of an element as written ("x:" in "<x:row ...", empty in
// "<row ...").
std::string_view TagPrefix(std::string_view startTag);

}  // namespace zolvane::lists::workbook
