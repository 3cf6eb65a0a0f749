// The copy of an .xls workbook stream is made once and held in memory when
// the sheet is small enough, and made twice (measured, then written) when it
// is not: both ways must give the same bytes, whatever the stream holds.

#include <gtest/gtest.h>

#include <gsf/gsf.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lists/workbook/biff_book.h"

namespace zolvane::lists::workbook {
namespace {

namespace fs = std::filesystem;

std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The workbook stream of an Excel file made by Excel, read with libgsf.
std::string WorkbookStream(const fs::path& path) {
    gsf_init();
    GError* error = nullptr;
    GsfInput* file = gsf_input_stdio_new(path.c_str(), &error);
    if (error) g_error_free(error);
    GsfInfile* ole = file ? gsf_infile_msole_new(file, nullptr) : nullptr;
    GsfInput* stream = ole ? gsf_infile_child_by_name(ole, "Workbook") : nullptr;
    if (ole && !stream) stream = gsf_infile_child_by_name(ole, "Book");
    std::string bytes;
    if (stream) {
        bytes.resize(static_cast<std::size_t>(gsf_input_size(stream)));
        if (!gsf_input_read(stream, bytes.size(), reinterpret_cast<guint8*>(bytes.data())))
            bytes.clear();
        g_object_unref(stream);
    }
    if (ole) g_object_unref(ole);
    if (file) g_object_unref(file);
    return bytes;
}

// The streams: the kept fuzz inputs (damaged in many ways) and workbooks
// made by Excel.
std::vector<std::pair<std::string, std::string>> Streams() {
    std::vector<std::pair<std::string, std::string>> streams;
    for (const auto& entry :
         fs::directory_iterator(fs::path(ZOLVANE_FUZZ_CORPUS) / "fuzz_xls_stream"))
        streams.emplace_back(entry.path().filename().string(), FileBytes(entry.path()));
    const fs::path excel = fs::path(ZOLVANE_SHARED_FIXTURES) / "excel";
    for (const char* name : {"text_and_numbers.xls", "text_and_numbers.biff5.xls",
                             "sheet_visibility.xls", "sheet_visibility5.xls"})
        streams.emplace_back(name, WorkbookStream(excel / name));
    std::sort(streams.begin(), streams.end());
    return streams;
}

// Puts over and beside the cells there: texts, cells written empty, new
// rows, and a column past the last.
std::vector<BiffPut> Puts(const SheetShape& shape) {
    std::vector<BiffPut> puts;
    const auto rows = static_cast<std::uint32_t>(std::min<std::uint64_t>(shape.rows + 40, 300));
    for (std::uint32_t row = 0; row < rows; ++row)
        for (std::uint32_t column : {0u, 2u, shape.columns + 1})
            if (!shape.Locked(column) && (row + column) % 7 != 3)
                puts.push_back({row, {column, row % 5 == 4 ? "" : "T" + std::to_string(row)}});
    return puts;
}

TEST(BiffCopy, HeldInMemoryOrMadeTwiceGivesTheSameBytes) {
    const auto streams = Streams();
    ASSERT_GE(streams.size(), 10u);
    std::size_t written = 0;
    for (const auto& [name, bytes] : streams) {
        ASSERT_FALSE(bytes.empty()) << name;
        StringRandomSource source(bytes);
        BiffBook book;
        std::string error;
        if (book.Load(source, error) != BiffProblem::None) continue;
        for (std::size_t sheet = 0; sheet < book.Sheets().size(); ++sheet) {
            SheetShape shape;
            if (!book.Measure(sheet, shape, error)) continue;
            const std::vector<BiffPut> puts = Puts(shape);
            StringSink once, twice;
            std::string onceError, twiceError;
            const bool onceOk = book.Write(sheet, puts, once, onceError);
            book.SetCopyInMemory(0);
            const bool twiceOk = book.Write(sheet, puts, twice, twiceError);
            book.SetCopyInMemory(std::size_t(32) << 20);
            EXPECT_EQ(onceOk, twiceOk) << name << " sheet " << sheet;
            EXPECT_EQ(onceError, twiceError) << name << " sheet " << sheet;
            EXPECT_TRUE(once.Bytes() == twice.Bytes()) << name << " sheet " << sheet;
            written += onceOk;
        }
    }
    EXPECT_GE(written, 8u);
}

}  // namespace
}  // namespace zolvane::lists::workbook
