#include "lists/workbook/ods_workbook.h"

#include <charconv>
#include <map>

#include "lists/workbook/xml_sheet.h"
#include "lists/workbook/zip_package.h"

namespace zolvane::lists::workbook {

namespace {

constexpr std::string_view kTableNs = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr std::string_view kOfficeNs = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr std::string_view kTextNs = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr std::string_view kStyleNs = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";

std::uint64_t Count(const char* text, std::uint64_t fallback) {
    if (!text) return fallback;
    std::uint64_t v = 0;
    const std::string_view s(text);
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return (ec == std::errc() && end == s.data() + s.size() && v > 0) ? v : fallback;
}

struct OdsTable {
    SheetInfo info;
    std::string style;
    SheetShape shape;
};

// content.xml as a stream. Surveying (table < 0) reads every table's name,
// visibility and shape; otherwise the rows of one table are queued.
class OdsSheet final : public XmlSheet {
  public:
    OdsSheet(ByteSource& in, int table, ByteSink* out = nullptr)
        : XmlSheet(in, out), m_table(table) {
        XmlPump::Handlers handlers;
        handlers.start = [](void* d, const char* n, const char** a) {
            static_cast<OdsSheet*>(d)->Start(n, a);
        };
        handlers.end = [](void* d, const char* n) { static_cast<OdsSheet*>(d)->End(n); };
        handlers.text = [](void* d, const char* s, int n) {
            static_cast<OdsSheet*>(d)->Text(s, n);
        };
        // Prefixes bound on the root hold everywhere the new cells go;
        // others are declared on the cells themselves.
        handlers.prefix = [](void* d, const char* prefix, const char* uri) {
            auto* sheet = static_cast<OdsSheet*>(d);
            if (sheet->m_depth == 0 && uri && !sheet->m_prefixes.count(uri))
                sheet->m_prefixes[uri] = prefix ? prefix : "";
        };
        m_pump.Listen(this, handlers);
    }

    // Surveying: every table in document order.
    bool Survey(std::vector<OdsTable>& tables) {
        while (m_pump.Step()) {
        }
        if (!Error().empty()) return false;
        for (OdsTable& t : m_tables) t.info.hidden = m_hiddenStyles.count(t.style) > 0;
        tables = std::move(m_tables);
        return true;
    }

  private:
    void Start(const char* name, const char** a);
    void End(const char* name);
    void Text(const char* s, int n);
    void EndCell();
    void EndRow();

    std::string Prefix(std::string_view uri, std::string_view fallback,
                       std::string& declare) const {
        auto it = m_prefixes.find(std::string(uri));
        if (it == m_prefixes.end()) {
            declare = " xmlns:" + std::string(fallback) + "=\"" + std::string(uri) + "\"";
            return std::string(fallback) + ":";
        }
        return it->second.empty() ? std::string() : it->second + ":";
    }

    std::string SingleRowTag(const XmlRow& row, std::string_view tag, std::uint64_t,
                             std::optional<std::uint32_t>) override {
        std::string out = WithAttribute(tag, RowRepeatName(tag), nullptr);
        if (row.selfClosing) {
            const std::size_t slash = out.rfind('/');
            if (slash != std::string::npos) out.erase(slash, 1);
        }
        return out;
    }
    std::string RowEndTag(std::string_view tag) override {
        return "</" + std::string(TagPrefix(tag)) + "table-row>";
    }
    static std::string RowRepeatName(std::string_view tag) {
        return std::string(TagPrefix(tag)) + "number-rows-repeated";
    }
    static std::string CellRepeatName(std::string_view tag) {
        return std::string(TagPrefix(tag)) + "number-columns-repeated";
    }
    // The element's bytes with its start tag's repeat count changed.
    static void Repeated(std::string_view bytes, std::size_t tagSize, const std::string& attribute,
                         std::uint64_t repeat, std::string& out) {
        const std::string count = std::to_string(repeat);
        out += WithAttribute(bytes.substr(0, tagSize), attribute,
                             repeat > 1 ? count.c_str() : nullptr);
        out += bytes.substr(tagSize);
    }
    void RepeatedRow(const XmlRow& row, std::string_view bytes, std::uint64_t repeat,
                     std::string& out) override {
        const std::size_t tag = static_cast<std::size_t>(row.tagEnd - row.start);
        Repeated(bytes, tag, RowRepeatName(bytes.substr(0, tag)), repeat, out);
    }
    void RepeatedCell(const XmlCell& cell, std::string_view bytes, std::uint32_t repeat,
                      std::string& out) override {
        const std::size_t tag = static_cast<std::size_t>(cell.tagEnd - cell.start);
        Repeated(bytes, tag, CellRepeatName(bytes.substr(0, tag)), repeat, out);
    }
    void EmptyCells(std::uint32_t count, std::string& out) override {
        std::string declare;
        const std::string t = Prefix(kTableNs, "table", declare);
        out += "<" + t + "table-cell" + declare;
        if (count > 1) out += " " + t + "number-columns-repeated=\"" + std::to_string(count) + "\"";
        out += "/>";
    }
    void NewCell(std::uint64_t, const CellPut& put, const XmlCell* replaced, const XmlRow*,
                 std::string& out) override;
    void NewRow(std::uint64_t row, const std::vector<CellPut>& puts, std::string& out) override;

    int m_table;
    int m_tableIndex = -1;  // of the table being read, -1 outside tables
    int m_tableDepth = 0;
    int m_depth = 0;
    std::map<std::string, std::string> m_prefixes;  // namespace -> prefix
    std::vector<OdsTable> m_tables;
    std::map<std::string, bool> m_hiddenStyles;
    std::string m_styleName;  // of the table style being declared
    int m_rowDepth = 0;
    int m_cellDepth = 0;
    int m_noteDepth = 0;  // inside an annotation, whose text is no value
    int m_paragraphDepth = 0;
    std::uint64_t m_nextRow = 0;
    std::uint64_t m_lastRowEnd = 0;
    std::uint64_t m_nextColumn = 0;
    XmlRow m_row;
    XmlCell m_cell;
    std::string m_valueType;
    std::string m_value;
    std::string m_text;
    bool m_hasParagraph = false;
    bool m_hasStringValue = false;
};

void OdsSheet::Start(const char* name, const char** a) {
    ++m_depth;
    const XmlName n = SplitName(name);
    if (n.ns == kStyleNs && n.local == "style") {
        const char* family = Attribute(a, kStyleNs, "family");
        const char* styleName = Attribute(a, kStyleNs, "name");
        m_styleName = family && std::string_view(family) == "table" && styleName ? styleName : "";
    } else if (n.ns == kStyleNs && n.local == "table-properties" && !m_styleName.empty()) {
        const char* display = Attribute(a, kTableNs, "display");
        if (display && std::string_view(display) == "false") m_hiddenStyles[m_styleName] = true;
    }
    if (m_cellDepth) {
        if (n.ns == kOfficeNs && n.local == "annotation" && !m_noteDepth) m_noteDepth = m_depth;
        if (m_noteDepth) return;
        if (n.ns == kTextNs && (n.local == "p" || n.local == "h") && !m_paragraphDepth) {
            if (m_hasParagraph) m_text += '\n';
            m_hasParagraph = true;
            m_paragraphDepth = m_depth;
        } else if (m_paragraphDepth && n.ns == kTextNs) {
            if (n.local == "s")
                m_text.append(std::min<std::uint64_t>(Count(Attribute(a, kTextNs, "c"), 1), 1024),
                              ' ');
            if (n.local == "tab") m_text += '\t';
            if (n.local == "line-break") m_text += '\n';
        }
        return;
    }
    if (n.ns != kTableNs) return;
    if (n.local == "table" && m_tableIndex < 0) {
        m_tableIndex = static_cast<int>(m_tables.size());
        m_tableDepth = m_depth;
        OdsTable t;
        const char* tableName = Attribute(a, kTableNs, "name");
        const char* style = Attribute(a, kTableNs, "style-name");
        t.info.name = tableName ? tableName : "";
        t.style = style ? style : "";
        m_tables.push_back(std::move(t));
        m_nextRow = 0;
        m_lastRowEnd = m_pump.EventEnd();
        return;
    }
    const bool target = m_tableIndex >= 0 && (m_table < 0 || m_tableIndex == m_table);
    if (!target) return;
    if (n.local == "table-row" && !m_rowDepth) {
        m_rowDepth = m_depth;
        m_row = XmlRow();
        m_row.index = m_nextRow;
        m_row.repeat = Count(Attribute(a, kTableNs, "number-rows-repeated"), 1);
        m_row.start = m_pump.EventStart();
        m_row.tagEnd = m_pump.EventEnd();
        m_nextRow = std::min(m_nextRow + m_row.repeat, kMaxSheetRows * 2);
        m_nextColumn = 0;
    } else if (m_rowDepth && m_depth == m_rowDepth + 1 &&
               (n.local == "table-cell" || n.local == "covered-table-cell")) {
        m_cellDepth = m_depth;
        m_cell = XmlCell();
        m_cell.start = m_pump.EventStart();
        m_cell.tagEnd = m_pump.EventEnd();
        m_cell.cell.column =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(m_nextColumn, kMaxSheetColumns));
        m_cell.repeat = static_cast<std::uint32_t>(std::min<std::uint64_t>(
            Count(Attribute(a, kTableNs, "number-columns-repeated"), 1), kMaxSheetColumns));
        m_nextColumn += m_cell.repeat;
        const char* style = Attribute(a, kTableNs, "style-name");
        m_cell.style = style ? style : "";
        const char* type = Attribute(a, kOfficeNs, "value-type");
        m_valueType = type ? type : "";
        const char* value =
            Attribute(a, kOfficeNs, m_valueType == "boolean" ? "boolean-value" : "value");
        m_value = value ? value : "";
        const char* stringValue = Attribute(a, kOfficeNs, "string-value");
        m_hasStringValue = stringValue != nullptr;
        m_text = stringValue ? stringValue : "";
        m_hasParagraph = false;
        m_cell.cell.formula = Attribute(a, kTableNs, "formula") != nullptr;
        if (const char* spanned = Attribute(a, kTableNs, "number-matrix-columns-spanned")) {
            m_cell.lockFirst = m_cell.cell.column;
            m_cell.lockLast = static_cast<std::uint32_t>(std::min<std::uint64_t>(
                m_cell.cell.column + Count(spanned, 1) - 1, kMaxSheetColumns));
        }
    }
}

void OdsSheet::Text(const char* s, int n) {
    if (m_paragraphDepth && !m_noteDepth && !m_hasStringValue)
        m_text.append(s, static_cast<std::size_t>(n));
}

void OdsSheet::End(const char*) {
    if (m_depth == m_noteDepth) m_noteDepth = 0;
    if (m_depth == m_paragraphDepth) m_paragraphDepth = 0;
    if (m_cellDepth && m_depth == m_cellDepth) {
        m_cellDepth = 0;
        EndCell();
    } else if (m_rowDepth && m_depth == m_rowDepth) {
        m_rowDepth = 0;
        EndRow();
    } else if (m_tableIndex >= 0 && m_depth == m_tableDepth) {
        if (m_table >= 0 && m_tableIndex == m_table) QueueEnd(m_lastRowEnd);
        m_tableIndex = -1;
    }
    --m_depth;
}

void OdsSheet::EndCell() {
    m_cell.end = m_pump.EventEnd();
    Cell& c = m_cell.cell;
    if (m_valueType == "float" || m_valueType == "percentage" || m_valueType == "currency") {
        if (ParseNumber(m_value, c.number)) {
            c.type = CellType::Number;
        } else if (!m_text.empty()) {
            c.type = CellType::Text;
        }
    } else if (m_valueType == "boolean") {
        c.type = CellType::Boolean;
        c.number = m_value == "true" ? 1 : 0;
    } else if (!m_text.empty() || m_valueType == "string") {
        c.type = CellType::Text;
    }
    if (c.type == CellType::Text) c.text = m_text;
    m_row.cells.push_back(std::move(m_cell));
}

void OdsSheet::EndRow() {
    m_row.end = m_pump.EventEnd();
    m_row.selfClosing = m_pump.EventEnd() == m_pump.EventStart();
    m_row.closeStart = m_row.selfClosing ? m_row.end : m_pump.EventStart();
    m_lastRowEnd = m_row.end;
    if (m_row.index >= kMaxSheetRows) return;
    if (m_table >= 0) {
        QueueRow(std::move(m_row));
        return;
    }
    SheetShape& shape = m_tables.back().shape;
    for (const XmlCell& c : m_row.cells) {
        shape.Add(c.cell, m_row.index, m_row.repeat, c.repeat);
        if (c.lockFirst <= c.lockLast) shape.Lock(c.lockFirst, c.lockLast);
    }
}

void OdsSheet::NewCell(std::uint64_t, const CellPut& put, const XmlCell* replaced, const XmlRow*,
                       std::string& out) {
    std::string declare;
    const std::string t = Prefix(kTableNs, "table", declare);
    out += "<" + t + "table-cell" + declare;
    if (replaced && !replaced->style.empty()) {
        out += " " + t + "style-name=\"";
        AppendEscaped(replaced->style, out);
        out += '"';
    }
    if (put.text.empty()) {
        out += "/>";
        return;
    }
    std::string officeDeclare, textDeclare;
    const std::string o = Prefix(kOfficeNs, "office", officeDeclare);
    const std::string x = Prefix(kTextNs, "text", textDeclare);
    out += officeDeclare + " " + o + "value-type=\"string\"><" + x + "p" + textDeclare + ">";
    std::string utf8;
    AppendAnsiAsUtf8(put.text, utf8);
    // Spaces after the first of a run, and at the start, would be lost.
    bool afterSpace = true;
    for (char c : utf8) {
        if (c == ' ' && afterSpace) {
            out += "<" + x + "s/>";
        } else if (c == '\t') {
            out += "<" + x + "tab/>";
        } else if (c == '\n') {
            out += "<" + x + "line-break/>";
        } else if (static_cast<unsigned char>(c) >= 0x20 || c < 0) {
            AppendEscaped(std::string_view(&c, 1), out);
        }
        afterSpace = c == ' ';
    }
    out += "</" + x + "p></" + t + "table-cell>";
}

void OdsSheet::NewRow(std::uint64_t row, const std::vector<CellPut>& puts, std::string& out) {
    std::string declare;
    const std::string t = Prefix(kTableNs, "table", declare);
    out += "<" + t + "table-row" + declare + ">";
    std::uint32_t next = 0;
    for (const CellPut& p : puts) {
        if (p.column > next) EmptyCells(p.column - next, out);
        NewCell(row, p, nullptr, nullptr, out);
        next = p.column + 1;
    }
    out += "</" + t + "table-row>";
}

class OdsReader final : public SheetCursor {
  public:
    OdsReader(std::unique_ptr<ByteSource> in, int table, ByteSink* out = nullptr)
        : m_in(std::move(in)), m_sheet(*m_in, table, out) {}
    bool ReadRow(std::uint64_t row, std::vector<Cell>& cells, std::uint32_t maxColumns) override {
        return m_sheet.ReadRow(row, cells, maxColumns);
    }
    void Put(std::uint32_t column, std::string text) override {
        m_sheet.Put(column, std::move(text));
    }
    bool Finish() override { return m_sheet.Finish(); }
    const std::string& Error() const override { return m_sheet.Error(); }

  private:
    std::unique_ptr<ByteSource> m_in;
    OdsSheet m_sheet;
};

class OdsRewrite final : public SheetCursor {
  public:
    OdsRewrite(const ZipPackage& package, std::size_t content, int table, ByteSink& out)
        : m_package(package), m_content(content), m_zip(out), m_sink(m_zip) {
        bool ok = true;
        for (std::size_t i = 0; ok && i < content; ++i) ok = m_zip.CopyEntry(package, i);
        const ZipEntry& like = package.Entries()[content];
        if (!ok || !m_zip.BeginEntry(like, like.size * 2)) {
            m_error = "the copy cannot be written";
            return;
        }
        m_reader = std::make_unique<OdsReader>(package.Stream(content, false), table, &m_sink);
    }
    bool ReadRow(std::uint64_t row, std::vector<Cell>& cells, std::uint32_t maxColumns) override {
        return m_reader && m_reader->ReadRow(row, cells, maxColumns);
    }
    void Put(std::uint32_t column, std::string text) override {
        if (m_reader) m_reader->Put(column, std::move(text));
    }
    bool Finish() override {
        if (!m_reader || !m_reader->Finish()) return false;
        bool ok = m_zip.EndEntry();
        for (std::size_t i = m_content + 1; ok && i < m_package.Entries().size(); ++i)
            ok = m_zip.CopyEntry(m_package, i);
        if (!ok || !m_zip.Finish()) {
            m_error = "the copy cannot be written";
            return false;
        }
        return true;
    }
    const std::string& Error() const override {
        return m_reader && !m_reader->Error().empty() ? m_reader->Error() : m_error;
    }

  private:
    const ZipPackage& m_package;
    std::size_t m_content;
    ZipWriter m_zip;
    ZipEntrySink m_sink;
    std::unique_ptr<OdsReader> m_reader;
    std::string m_error;
};

class OdsWorkbook final : public Workbook {
  public:
    bool Load(std::unique_ptr<ZipPackage> package, std::string& error) {
        m_package = std::move(package);
        if (!m_package) {
            error = "the file is no zip package";
            return false;
        }
        std::string manifest;
        if (auto entry = m_package->Find("META-INF/manifest.xml");
            entry && m_package->Read(*entry, manifest) &&
            manifest.find("encryption-data") != std::string::npos) {
            error = "the spreadsheet is encrypted";
            m_encrypted = true;
            return false;
        }
        auto content = m_package->Find("content.xml");
        if (!content) {
            error = "the package has no content.xml";
            return false;
        }
        m_content = *content;
        return Survey(error);
    }
    // A content.xml on its own (tests and fuzzing): a rewrite gives the new
    // content.xml.
    bool LoadContent(std::string_view xml, std::string& error) {
        m_xml = xml;
        return Survey(error);
    }
    bool Encrypted() const { return m_encrypted; }

    const std::vector<SheetInfo>& Sheets() const override { return m_sheets; }
    bool Measure(std::size_t sheet, SheetShape& shape, std::string&) override {
        shape = m_tables.at(sheet).shape;
        return true;
    }
    std::unique_ptr<SheetCursor> Read(std::size_t sheet) override {
        return std::make_unique<OdsReader>(Content(), static_cast<int>(sheet));
    }
    std::unique_ptr<SheetCursor> Rewrite(std::size_t sheet, const RewritePlan&,
                                         ByteSink& out) override {
        if (!m_package)
            return std::make_unique<OdsReader>(Content(), static_cast<int>(sheet), &out);
        return std::make_unique<OdsRewrite>(*m_package, m_content, static_cast<int>(sheet), out);
    }

  private:
    std::unique_ptr<ByteSource> Content() const {
        if (m_package) return m_package->Stream(m_content, false);
        return std::make_unique<StringSource>(m_xml);
    }
    bool Survey(std::string& error) {
        auto stream = Content();
        OdsSheet survey(*stream, -1);
        if (!survey.Survey(m_tables)) {
            error = survey.Error();
            return false;
        }
        for (const OdsTable& t : m_tables) m_sheets.push_back(t.info);
        return true;
    }

    std::unique_ptr<ZipPackage> m_package;
    std::size_t m_content = 0;
    std::string_view m_xml;
    std::vector<OdsTable> m_tables;
    std::vector<SheetInfo> m_sheets;
    bool m_encrypted = false;
};

std::unique_ptr<Workbook> LoadPackage(std::unique_ptr<ZipPackage> package, std::string& error,
                                      bool* encrypted = nullptr) {
    auto book = std::make_unique<OdsWorkbook>();
    if (book->Load(std::move(package), error)) return book;
    if (encrypted) *encrypted = book->Encrypted();
    return nullptr;
}

}  // namespace

std::unique_ptr<Workbook> OpenOds(const std::filesystem::path& path, std::string& error,
                                  bool* encrypted) {
    return LoadPackage(ZipPackage::Open(path), error, encrypted);
}

std::unique_ptr<Workbook> OpenOdsBytes(std::string_view bytes, std::string& error) {
    return LoadPackage(ZipPackage::OpenBytes(bytes), error);
}

std::unique_ptr<Workbook> OpenOdsContent(std::string_view xml, std::string& error) {
    auto book = std::make_unique<OdsWorkbook>();
    if (!book->LoadContent(xml, error)) return nullptr;
    return book;
}

}  // namespace zolvane::lists::workbook
