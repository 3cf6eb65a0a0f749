#pragma once

// Text mailing lists (tab, comma, bar and merge lists) as a ListSource. A
// pass streams the list record by record; barcodes written into the list go
// to a replacement beside it, which takes the list's place when the pass
// commits.

#include <memory>
#include <string>

#include "lists/ascii_records.h"
#include "lists/source.h"

namespace zolvane::lists {

class RecordReader;

class TextSource final : public ListSource {
  public:
    TextSource(std::filesystem::path path, FileKind kind, std::size_t records, std::size_t fields,
               std::string firstRecord, io::FileIdentity identity);
    ~TextSource() override;

    FileKind Kind() const override { return m_kind; }
    const std::filesystem::path& Path() const override { return m_path; }
    std::size_t RecordCount() const override { return m_records; }
    std::size_t FieldCount() const override { return m_fields; }
    std::vector<std::string> FieldNames() override;
    std::vector<std::vector<std::string>> GuessSamples() override;
    bool ReadForView(std::size_t n, std::vector<std::string>& fields) override;
    std::unique_ptr<ListPass> StartPass(const PassOptions& options) override;

    // How the fields of a bar list end, as its field-name line shows.
    BarEnding Bars() const { return BarEndingOf(m_firstRecord); }
    // The file as it was when it was opened.
    const io::FileIdentity& Identity() const { return m_identity; }

  private:
    std::filesystem::path m_path;
    FileKind m_kind;
    std::size_t m_records;
    std::size_t m_fields;
    std::string m_firstRecord;
    io::FileIdentity m_identity;
    std::unique_ptr<RecordReader> m_viewReader;
    std::size_t m_viewed = 0;
};

// Opens a text list: its kind from the first line, its field count from the
// first two records, its record count from every record (less the field-name
// line).
OpenResult OpenTextList(const std::filesystem::path& path);

// The message for a record longer than the program handles.
std::string RecordTooLongText(const std::filesystem::path& path, std::uint64_t record);

}  // namespace zolvane::lists
