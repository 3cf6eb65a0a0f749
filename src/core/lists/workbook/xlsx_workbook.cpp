/*
 * Opens an .xlsx ZIP package and follows its relationships with pugixml: from "_rels/.rels" to the
 * workbook part, then from the workbook's relationships to its worksheets, shared strings and
 * calculation chain. Load must run before any other call. It keeps the package, the sheet list
 * with the entry index of each sheet, the string table, and copies of [Content_Types].xml and the
 * workbook relationships with the chain's elements cut out. Measure tries the quick tag scan first
 * and remembers the sheets it found plain, so that Read and Rewrite can use the plain scanner for
 * them. A rewrite copies every entry before the sheet, streams the sheet through XlsxSheet into a
 * new entry, and copies the remaining entries in Finish.
 */
#include "lists/workbook/xlsx_workbook.h"

#include <pugixml.hpp>

#include <optional>
#include <set>

#include "lists/workbook/xlsx_quick_measure.h"
#include "lists/workbook/xlsx_sheet.h"
#include "lists/workbook/zip_package.h"

namespace zolvane::lists::workbook {

namespace {

std::string_view LocalName(const char* qname) {
    std::string_view n(qname);
    // Everything after the first colon is the local name; a name without a colon is returned
    // whole.
    const std::size_t colon = n.find(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

// An attribute by its local name, whatever its prefix.
const char* AttributeNamed(const pugi::xml_node& node, std::string_view local) {
    // The first attribute with a matching local name wins, so "r:id" is found as "id" whatever its
    // prefix.
    for (const pugi::xml_attribute& a : node.attributes())
        if (LocalName(a.name()) == local) return a.value();
    return nullptr;
}

bool EndsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// A relationship's target as a part name inside the package.
std::string ResolvePart(std::string_view base, std::string_view target) {
    // A relative target is appended to the base folder, and a leading '/' marks a path from the
    // package root. Empty and "." segments are dropped, and ".." removes one segment but never
    // goes above the root. Example: base "xl/worksheets/" with target "../sharedStrings.xml" gives
    // "xl/sharedStrings.xml".
    std::string path = target.empty() || target.front() != '/'
                           ? std::string(base) + std::string(target)
                           : std::string(target.substr(1));
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The <= test also takes the segment after the last slash. Moving start past the end stops the
    // loop.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : "/") + p;
    return out;
}

std::string FolderOf(std::string_view part) {
    const std::size_t slash = part.rfind('/');
    // The folder keeps its trailing slash; a part at the root has an empty folder.
    return slash == std::string_view::npos ? std::string() : std::string(part.substr(0, slash + 1));
}

std::string RelationshipsPart(std::string_view part) {
    const std::size_t slash = part.rfind('/');
    const std::string folder = FolderOf(part);
    const std::string_view file = slash == std::string_view::npos ? part : part.substr(slash + 1);
    // Example: "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels".
    return folder + "_rels/" + std::string(file) + ".rels";
}

struct Relationship {
    std::string id;
    std::string type;
    std::string part;
    // The node is kept for its offset in the relationship text, which CutElement uses.
    pugi::xml_node node;
};

// Removes the element whose name starts at nameOffset from the XML text.
bool CutElement(std::string& xml, std::ptrdiff_t nameOffset) {
    // nameOffset is where the element name starts, one past its '<'. The tag ends at the first '>'
    // outside quotes. A non-self-closing element ends at the first matching close-tag text after
    // it, so nested elements of the same name are not counted. On any mismatch the text is left
    // untouched and false is returned.
    if (nameOffset < 1) return false;
    const std::size_t open = static_cast<std::size_t>(nameOffset) - 1;
    if (open >= xml.size() || xml[open] != '<') return false;
    std::size_t i = open + 1;
    char quote = 0;
    for (; i < xml.size(); ++i) {
        if (quote) {
            if (xml[i] == quote) quote = 0;
        } else if (xml[i] == '"' || xml[i] == '\'') {
            quote = xml[i];
        } else if (xml[i] == '>') {
            break;
        }
    }
    if (i >= xml.size()) return false;
    std::size_t end = i + 1;
    if (xml[i - 1] != '/') {
        std::size_t nameEnd = open + 1;
        // The name ends at whitespace or '>', so the close tag carries the same prefix as the
        // opening tag.
        while (nameEnd < xml.size() && xml[nameEnd] != ' ' && xml[nameEnd] != '>' &&
               xml[nameEnd] != '\t' && xml[nameEnd] != '\n' && xml[nameEnd] != '\r')
            ++nameEnd;
        const std::string close = "</" + xml.substr(open + 1, nameEnd - open - 1) + ">";
        const std::size_t at = xml.find(close, end);
        if (at == std::string::npos) return false;
        end = at + close.size();
    }
    xml.erase(open, end - open);
    return true;
}

class XlsxWorkbook;

// The constructor copies the entries before the sheet and opens the sheet's entry. If that fails,
// m_sheet stays null, so ReadRow returns false, Put is ignored and Error reports m_error.
class XlsxRewrite final : public SheetCursor {
  public:
    XlsxRewrite(const XlsxWorkbook& book, std::size_t sheet, const RewritePlan& plan,
                ByteSink& out);
    bool ReadRow(std::uint64_t row, std::vector<Cell>& cells, std::uint32_t maxColumns) override {
        return m_sheet && m_sheet->ReadRow(row, cells, maxColumns);
    }
    void Put(std::uint32_t column, std::string text) override {
        if (m_sheet) m_sheet->Put(column, std::move(text));
    }
    bool Finish() override;
    const std::string& Error() const override {
        return m_sheet && !m_sheet->Error().empty() ? m_sheet->Error() : m_error;
    }

  private:
    bool CopyEntries(std::size_t from, std::size_t to);

    const XlsxWorkbook& m_book;
    // The plan is copied because m_sheet keeps a pointer to it for as long as the rewrite runs.
    RewritePlan m_plan;
    ZipWriter m_zip;
    // Members initialise in declaration order, so m_zip must come before m_entrySink, which is
    // built on it.
    ZipEntrySink m_entrySink;
    std::size_t m_entry = 0;
    bool m_dropChain = false;
    std::unique_ptr<ByteSource> m_in;
    // m_sheet reads from *m_in, so it is declared after m_in and is destroyed first.
    std::unique_ptr<XlsxSheet> m_sheet;
    std::string m_error;
};

class XlsxReader final : public SheetCursor {
  public:
    XlsxReader(std::unique_ptr<ByteSource> in, const SharedStrings& strings, bool plain = false)
        : m_in(std::move(in)), m_sheet(*m_in, strings) {
        // The scanner is switched before any row is read.
        if (plain) m_sheet.ReadAsPlainMarkup();
    }
    bool ReadRow(std::uint64_t row, std::vector<Cell>& cells, std::uint32_t maxColumns) override {
        return m_sheet.ReadRow(row, cells, maxColumns);
    }
    void Put(std::uint32_t, std::string) override {}
    bool Finish() override { return true; }
    const std::string& Error() const override { return m_sheet.Error(); }
    bool Measure(SheetShape& shape) { return m_sheet.MeasureAll(shape); }

  private:
    std::unique_ptr<ByteSource> m_in;
    // Built from *m_in in the initialiser list, which relies on m_in being declared first.
    XlsxSheet m_sheet;
};

class XlsxWorkbook final : public Workbook {
  public:
    bool Load(std::unique_ptr<ZipPackage> package, std::string& error);

    const std::vector<SheetInfo>& Sheets() const override { return m_sheets; }

    bool Measure(std::size_t sheet, SheetShape& shape, std::string& error) override {
        {
            auto stream = m_package->Stream(m_sheetEntries.at(sheet), false);
            if (QuickMeasureSheet(*stream, m_strings, shape) == QuickMeasure::Done) {
                m_plainSheets.insert(sheet);
                return true;
            }
            // The quick scan may have partly filled shape, so it is reset before the full parse.
            // Both NotPlain and Damaged fall through, and the full parse gives the error.
            shape = SheetShape();
        }
        XlsxReader reader(m_package->Stream(m_sheetEntries.at(sheet), false), m_strings);
        if (reader.Measure(shape)) return true;
        error = reader.Error();
        return false;
    }

    std::unique_ptr<SheetCursor> Read(std::size_t sheet) override {
        // A sheet uses the plain scanner only if Measure has already found it plain. Bad indices
        // throw from at().
        return std::make_unique<XlsxReader>(m_package->Stream(m_sheetEntries.at(sheet), false),
                                            m_strings, m_plainSheets.count(sheet) > 0);
    }

    std::unique_ptr<SheetCursor> Rewrite(std::size_t sheet, const RewritePlan& plan,
                                         ByteSink& out) override {
        return std::make_unique<XlsxRewrite>(*this, sheet, plan, out);
    }

  private:
    friend class XlsxRewrite;
    bool Relationships(const std::string& part, std::vector<Relationship>& out,
                       pugi::xml_document& doc, std::string& text) const;
    // The package entry with the workbook's copy of a part changed, or the
    // part copied as it is.
    bool WriteEntry(ZipWriter& zip, std::size_t entry, bool dropChain) const;

    std::unique_ptr<ZipPackage> m_package;
    std::vector<SheetInfo> m_sheets;
    std::vector<std::size_t> m_sheetEntries;
    // Sheets the quick scan found plain: read by the plain markup scanner.
    std::set<std::size_t> m_plainSheets;
    SharedStrings m_strings;
    std::optional<std::size_t> m_chainEntry;
    std::optional<std::size_t> m_typesEntry;
    std::optional<std::size_t> m_relsEntry;
    std::string m_typesWithoutChain;
    std::string m_relsWithoutChain;
};

bool XlsxWorkbook::Relationships(const std::string& part, std::vector<Relationship>& out,
                                 pugi::xml_document& doc, std::string& text) const {
    auto entry = m_package->Find(part);
    if (!entry || !m_package->Read(*entry, text)) return false;
    // Example: for "xl/_rels/workbook.xml.rels" the base is "xl/"; for "_rels/.rels" it is empty.
    // Relationships with external targets are skipped.
    if (!doc.load_buffer(text.data(), text.size())) return false;
    const std::string base = FolderOf(part.substr(0, part.find("_rels/")));
    for (pugi::xml_node r : doc.document_element().children()) {
        if (LocalName(r.name()) != "Relationship") continue;
        const char* mode = r.attribute("TargetMode").value();
        if (std::string_view(mode) == "External") continue;
        out.push_back({r.attribute("Id").value(), r.attribute("Type").value(),
                       ResolvePart(base, r.attribute("Target").value()), r});
    }
    return true;
}

bool XlsxWorkbook::Load(std::unique_ptr<ZipPackage> package, std::string& error) {
    m_package = std::move(package);
    // Each early return reports this preset error; it is cleared only on success.
    error = "the package has no workbook";
    pugi::xml_document rootDoc;
    std::string rootText;
    std::vector<Relationship> root;
    if (!Relationships("_rels/.rels", root, rootDoc, rootText)) return false;
    std::string workbookPart;
    for (const Relationship& r : root)
        if (EndsWith(r.type, "/officeDocument")) workbookPart = r.part;
    auto workbookEntry = m_package->Find(workbookPart);
    std::string workbookText;
    pugi::xml_document workbook;
    if (workbookPart.empty() || !workbookEntry || !m_package->Read(*workbookEntry, workbookText) ||
        !workbook.load_buffer(workbookText.data(), workbookText.size()))
        return false;

    const std::string relsPart = RelationshipsPart(workbookPart);
    pugi::xml_document relsDoc;
    std::vector<Relationship> rels;
    // The relationship text is kept in m_relsWithoutChain so that the chain's Relationship element
    // can be cut from it later.
    if (!Relationships(relsPart, rels, relsDoc, m_relsWithoutChain)) return false;
    m_relsEntry = m_package->Find(relsPart);

    for (pugi::xml_node child : workbook.document_element().children()) {
        if (LocalName(child.name()) != "sheets") continue;
        for (pugi::xml_node s : child.children()) {
            if (LocalName(s.name()) != "sheet") continue;
            const char* id = AttributeNamed(s, "id");
            for (const Relationship& r : rels) {
                // A sheet is listed only when its id matches a worksheet relationship whose part
                // exists. It is marked hidden when its state is present and is not "visible".
                if (!id || r.id != id || !EndsWith(r.type, "/worksheet")) continue;
                auto entry = m_package->Find(r.part);
                if (!entry) continue;
                const std::string_view state = s.attribute("state").value();
                m_sheets.push_back(
                    {s.attribute("name").value(), !state.empty() && state != "visible"});
                m_sheetEntries.push_back(*entry);
            }
        }
    }

    std::string chainPart;
    for (const Relationship& r : rels) {
        if (EndsWith(r.type, "/sharedStrings")) {
            auto entry = m_package->Find(r.part);
            if (!entry) continue;
            auto stream = m_package->Stream(*entry, false);
            // If the quick load is not Done, the table is cleared and read again from a fresh
            // stream. A failed full load fails the whole Load.
            if (QuickLoadStrings(*stream, m_strings) != QuickMeasure::Done) {
                m_strings.Clear();
                stream = m_package->Stream(*entry, false);
                if (!m_strings.Load(*stream, error)) return false;
            }
        } else if (EndsWith(r.type, "/calcChain")) {
            m_chainEntry = m_package->Find(r.part);
            chainPart = r.part;
            // If the Relationship element cannot be cut, the chain is kept.
            if (!CutElement(m_relsWithoutChain, r.node.offset_debug())) m_chainEntry.reset();
        }
    }
    m_typesEntry = m_package->Find("[Content_Types].xml");
    pugi::xml_document types;
    if (m_chainEntry && m_typesEntry && m_package->Read(*m_typesEntry, m_typesWithoutChain) &&
        types.load_buffer(m_typesWithoutChain.data(), m_typesWithoutChain.size())) {
        std::ptrdiff_t at = -1;
        for (pugi::xml_node o : types.document_element().children())
            if (LocalName(o.name()) == "Override" &&
                ResolvePart("", o.attribute("PartName").value()) == chainPart)
                at = o.offset_debug();
        // If no Override names the chain, the types copy stays whole and the chain can still be
        // dropped.
        if (at >= 0 && !CutElement(m_typesWithoutChain, at)) m_chainEntry.reset();
    }
    // WriteEntry dereferences both entries, so the chain is dropped only when both exist.
    if (!m_typesEntry || !m_relsEntry) m_chainEntry.reset();
    error.clear();
    return true;
}

bool XlsxWorkbook::WriteEntry(ZipWriter& zip, std::size_t entry, bool dropChain) const {
    if (!dropChain) return zip.CopyEntry(*m_package, entry);
    // When dropping the chain, its entry is skipped, and the types and relationships entries are
    // written from the edited copies with the original entry's settings.
    if (entry == *m_chainEntry) return true;
    const std::string* changed = entry == *m_typesEntry  ? &m_typesWithoutChain
                                 : entry == *m_relsEntry ? &m_relsWithoutChain
                                                         : nullptr;
    if (!changed) return zip.CopyEntry(*m_package, entry);
    const ZipEntry& like = m_package->Entries()[entry];
    return zip.BeginEntry(like, changed->size()) && zip.WriteEntry(*changed) && zip.EndEntry();
}

XlsxRewrite::XlsxRewrite(const XlsxWorkbook& book, std::size_t sheet, const RewritePlan& plan,
                         ByteSink& out)
    : m_book(book), m_plan(plan), m_zip(out), m_entrySink(m_zip) {
    m_entry = book.m_sheetEntries.at(sheet);
    // A formula overwritten in a cell must leave the calculation chain; the
    // chain goes whole (Excel builds it again) when any written column holds
    // formulas.
    for (std::uint32_t c : plan.columns)
        if (plan.shape.formulaColumns.count(c)) m_dropChain = book.m_chainEntry.has_value();
    const ZipEntry& like = book.m_package->Entries()[m_entry];
    if (!CopyEntries(0, m_entry) ||
        !m_zip.BeginEntry(like, like.size + (plan.shape.rows + 1) * 200)) {
        m_error = "the copy cannot be written";
        return;
    }
    m_in = book.m_package->Stream(m_entry, false);
    m_sheet = std::make_unique<XlsxSheet>(*m_in, book.m_strings, &m_entrySink, &m_plan);
    if (book.m_plainSheets.count(sheet)) m_sheet->ReadAsPlainMarkup();
}

bool XlsxRewrite::CopyEntries(std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i)
        if (!m_book.WriteEntry(m_zip, i, m_dropChain)) return false;
    return true;
}

bool XlsxRewrite::Finish() {
    // The sheet must finish first so that its remaining bytes reach the entry before it is closed.
    // The other entries then follow in their original order.
    if (!m_sheet || !m_sheet->Finish()) return false;
    if (!m_zip.EndEntry() || !CopyEntries(m_entry + 1, m_book.m_package->Entries().size()) ||
        !m_zip.Finish()) {
        m_error = "the copy cannot be written";
        return false;
    }
    return true;
}

std::unique_ptr<Workbook> LoadPackage(std::unique_ptr<ZipPackage> package, std::string& error) {
    // A null package means the bytes could not be opened as a ZIP.
    if (!package) {
        error = "the file is no zip package";
        return nullptr;
    }
    auto book = std::make_unique<XlsxWorkbook>();
    if (!book->Load(std::move(package), error)) return nullptr;
    return book;
}

}  // namespace

std::unique_ptr<Workbook> OpenXlsx(const std::filesystem::path& path, std::string& error) {
    return LoadPackage(ZipPackage::Open(path), error);
}

std::unique_ptr<Workbook> OpenXlsxBytes(std::string_view bytes, std::string& error) {
    return LoadPackage(ZipPackage::OpenBytes(bytes), error);
}

}  // namespace zolvane::lists::workbook
