#include "support/tag_sheet_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "print/device_units.h"
#include "settings/lines_file.h"
#include "support/printed_output.h"
#include "support/temp_dir.h"
#include "symbology/tag_bars.h"

namespace zolvane::testing {

namespace fs = std::filesystem;
using print::PageRect;

namespace {

// A command's standard output, its complaints left out.
std::string Capture(const std::string& command) {
    return ShellOutput(command + " 2>/dev/null");
}

GrayImage ReadPgm(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    GrayImage image;
    in >> magic >> image.width >> image.height >> maxValue;
    in.get();
    if (magic != "P5" || maxValue != 255 || image.width <= 0 || image.height <= 0) return {};
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    in.read(reinterpret_cast<char*>(image.pixels.data()),
            static_cast<std::streamsize>(image.pixels.size()));
    return image;
}

void WritePgm(const GrayImage& image, const PageRect& cell, const fs::path& path) {
    std::ofstream out(path, std::ios::binary);
    out << "P5\n" << cell.width << ' ' << cell.height << "\n255\n";
    for (int y = cell.y; y < cell.y + cell.height; ++y)
        for (int x = cell.x; x < cell.x + cell.width; ++x) {
            const bool inside = x >= 0 && y >= 0 && x < image.width && y < image.height;
            out.put(static_cast<char>(
                inside ? image.pixels[static_cast<std::size_t>(y) * image.width + x] : 255));
        }
}

std::string Unescaped(std::string text) {
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [from, to] : entities)
        for (std::size_t at; (at = text.find(from)) != std::string::npos;)
            text.replace(at, std::string(from).size(), to);
    return text;
}

double Attribute(const std::string& line, const std::string& name) {
    const std::size_t at = line.find(name + "=\"");
    return at == std::string::npos ? 0 : std::stod(line.substr(at + name.size() + 2));
}

// A word where pdftotext saw it, in pixels at the page's resolution.
struct Word {
    std::string text;
    double xMin, yMin, xMax, yMax;
};

std::vector<std::vector<Word>> PdfWords(const fs::path& pdf, int dpi) {
    std::vector<std::vector<Word>> pages;
    std::istringstream in(Capture("pdftotext -bbox " + ShellQuoted(pdf) + " -"));
    const double scale = dpi / 72.0;
    for (std::string line; std::getline(in, line);) {
        if (line.find("<page ") != std::string::npos) pages.emplace_back();
        const std::size_t open = line.find("<word ");
        if (open == std::string::npos || pages.empty()) continue;
        const std::size_t start = line.find('>', open) + 1;
        const std::size_t end = line.find("</word>", start);
        pages.back().push_back({Unescaped(line.substr(start, end - start)),
                                Attribute(line, "xMin") * scale, Attribute(line, "yMin") * scale,
                                Attribute(line, "xMax") * scale, Attribute(line, "yMax") * scale});
    }
    return pages;
}

enum class Anchor { TopLeft, CentredOnY, Centred, RightEdge, CentredRoundedDown };

// A text as the tag rules place it, in sheet pixels.
struct Placement {
    std::string text;
    Anchor anchor;
    int x;
    int y;
};

struct Box {
    double xMin, yMin, xMax, yMax;
};

// The boxes of the places where the words of `text` stand in a row.
std::vector<Box> Occurrences(const std::vector<Word>& words, const std::string& text) {
    std::vector<std::string> parts;
    std::istringstream split(text);
    for (std::string part; split >> part;) parts.push_back(part);
    std::vector<Box> found;
    for (std::size_t i = 0; i + parts.size() <= words.size(); ++i) {
        bool match = true;
        for (std::size_t k = 0; k < parts.size() && match; ++k)
            match =
                words[i + k].text == parts[k] && std::fabs(words[i + k].yMin - words[i].yMin) < 0.5;
        if (match)
            found.push_back(
                {words[i].xMin, words[i].yMin, words[i + parts.size() - 1].xMax, words[i].yMax});
    }
    return found;
}

// How far the box is from where the rules put the text: the larger of the
// horizontal and vertical distances.
double Distance(const Box& box, const Placement& p) {
    const double w = box.xMax - box.xMin;
    const double h = box.yMax - box.yMin;
    double x = box.xMin - p.x;
    double y = box.yMin - p.y;
    if (p.anchor == Anchor::CentredOnY || p.anchor == Anchor::Centred) y = box.yMin - (p.y - h / 2);
    if (p.anchor == Anchor::Centred) x = box.xMin - (p.x - w / 2);
    if (p.anchor == Anchor::CentredRoundedDown) x = box.xMin - (p.x - std::floor(w / 2));
    if (p.anchor == Anchor::RightEdge) x = box.xMax - p.x;
    return std::max(std::fabs(x), std::fabs(y));
}

void ExpectText(const std::vector<Word>& words, const Placement& p, const std::string& where) {
    double best = 1e9;
    for (const Box& box : Occurrences(words, p.text)) best = std::min(best, Distance(box, p));
    EXPECT_LE(best, 1.0) << where << ": \"" << p.text << "\" is " << best
                         << " pixels from its place";
}

// The first bar's edges and each bar and gap at mid-height, read off the
// image.
void ExpectBars(const GrayImage& image, const symbology::TagBarLayout& layout,
                const std::string& where) {
    ASSERT_FALSE(layout.bars.empty()) << where;
    const auto& first = layout.bars.front();
    const int mid = first.y + first.height / 2;
    int left = first.x - 3;
    while (left < first.x + 3 && !image.Dark(left, mid)) ++left;
    int top = mid, bottom = mid;
    while (top > first.y - 4 && image.Dark(left + 1, top - 1)) --top;
    while (bottom < first.y + first.height + 4 && image.Dark(left + 1, bottom + 1)) ++bottom;
    EXPECT_NEAR(left, first.x, 1) << where << ": left edge of the bars";
    EXPECT_NEAR(top, first.y, 1) << where << ": top of the bars";
    EXPECT_NEAR(bottom - top + 1, first.height, 1) << where << ": height of the bars";
    int wrong = 0;
    for (std::size_t i = 0; i < layout.bars.size(); ++i) {
        const auto& bar = layout.bars[i];
        wrong += !image.Dark(bar.x + bar.width / 2, mid);
        if (i + 1 < layout.bars.size()) {
            const int gapStart = bar.x + bar.width, gapEnd = layout.bars[i + 1].x;
            if (gapEnd - gapStart >= 2) wrong += image.Dark((gapStart + gapEnd) / 2, mid);
        }
    }
    EXPECT_EQ(wrong, 0) << where << ": bars or gaps not where the layout puts them";
}

struct ExpectedTag {
    std::string symbol;  // "CODE-128:digits", "I2/5:digits"; empty for a blank position
    symbology::TagBarLayout bars;
    std::vector<Placement> texts;
};

// Where the tag rules put everything of tag position n, in sheet pixels.
ExpectedTag Expect(const tags::TagSheet& sheet, const tags::TagRow& row, int n,
                   const print::PrintDevice& device) {
    const print::DeviceUnits u = print::UnitsForDpi(device.dpiX, device.dpiY);
    auto X = [&](double p) { return print::Px(p, u.x); };
    auto Y = [&](double p) { return print::Px(p, u.y); };
    const int x0 = X(n % 2 ? 54 : 306);
    const int y0 = Y(device.offsetTop <= 36.0f * u.y ? 36 : 180) + (n - 1) / 2 * Y(144);
    const auto top = tags::SplitTopLine(row.topLine);
    const auto content = *tags::TagContent(*sheet.type, sheet.periodicals, row.contents);
    const auto layout = tags::LayoutOf(sheet.kind, *sheet.type, sheet.fonts.oneInchSacks);
    const std::string digits =
        tags::TagBarcodeDigits(layout, *sheet.type, top, content, sheet.mailerId, row.tray);
    ExpectedTag tag;
    if (layout == tags::TagLayout::Intelligent) {
        tag.symbol = "CODE-128:" + digits;
        tag.bars = symbology::LayoutCode128C(digits, x0 + X(42.48), y0 + Y(48.9168), u);
        const int left = x0 + X(15.7536), right = x0 + X(204.7536);
        tag.texts = {
            {top.destination, Anchor::CentredOnY, left, y0 + Y(18.1008)},
            {tags::IntelligentContentLine(content.line, row.route), Anchor::CentredOnY, left,
             y0 + Y(26.1072)},
            {sheet.company + " " + sheet.origin, Anchor::CentredOnY, left, y0 + Y(34.1136)},
            {sheet.mailerId, Anchor::CentredOnY, x0 + X(137.2536), y0 + Y(34.1136)},
            {top.zipText, Anchor::Centred, right, y0 + Y(16.0992)},
            {tags::DigitGroups(digits, sheet.mailerId), Anchor::Centred, x0 + X(126),
             y0 + Y(114.9156)},
        };
        const std::string route = tags::IntelligentRouteText(row.route, *sheet.type);
        if (!route.empty()) tag.texts.push_back({route, Anchor::Centred, right, y0 + Y(31.1112)});
    } else if (layout == tags::TagLayout::Tray) {
        tag.symbol = "I2/5:" + digits;
        const int dest = y0 + Y(11), line = dest + Y(15), bars = line + Y(27), below = bars + Y(65);
        tag.bars = symbology::LayoutI2of5(digits, x0 + X(15.48), bars, u);
        tag.texts = {
            {top.destination, Anchor::TopLeft, x0 + X(14.4), dest},
            {top.zipText, Anchor::RightEdge, x0 + X(239.04), dest},
            {tags::TraditionalContentLine(content.line, row.route), Anchor::TopLeft, x0 + X(14.4),
             line},
            {digits, Anchor::TopLeft, x0 + X(28.8), below},
            {sheet.origin, Anchor::CentredRoundedDown, x0 + X(162), below},
        };
    } else {
        tag.symbol = "I2/5:" + digits;
        const int start = y0 + Y(4), dest = start + Y(9), line = dest + Y(13),
                  origin = line + Y(27), cut = origin + Y(16);
        tag.bars = symbology::LayoutI2of5(digits, x0 + X(12.24), start + Y(5), u);
        tag.texts = {
            {top.destination, Anchor::TopLeft, x0 + X(105.84), dest},
            {top.zipText, Anchor::RightEdge, x0 + X(233.28), dest},
            {tags::TraditionalContentLine(content.line, row.route), Anchor::TopLeft, x0 + X(105.84),
             line},
            {sheet.origin, Anchor::TopLeft, x0 + X(105.84), origin},
            {"cut", Anchor::TopLeft, x0 + X(108), cut - Y(69) + Y(74)},
        };
    }
    return tag;
}

}  // namespace

GrayImage RasterPdfPage(const fs::path& pdf, int dpi, int page) {
    TempDir dir;
    const std::string p = std::to_string(page);
    Capture("pdftoppm -r " + std::to_string(dpi) + " -gray -aa no -aaVector no -f " + p + " -l " +
            p + " -singlefile " + ShellQuoted(pdf) + " " + ShellQuoted(dir / "page"));
    return ReadPgm(dir / "page.pgm");
}

std::vector<std::vector<std::string>> ReadBarcodes(const GrayImage& image,
                                                   const std::vector<PageRect>& cells) {
    TempDir dir;
    std::string files;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::string name = "cell" + std::to_string(i) + ".pgm";
        WritePgm(image, cells[i], dir / name);
        files += " " + name;
    }
    std::istringstream xml(
        Capture("cd " + ShellQuoted(dir.path()) + " && zbarimg --xml -q" + files));
    std::vector<std::vector<std::string>> read(cells.size());
    std::size_t current = cells.size();
    for (std::string line; std::getline(xml, line);) {
        const std::size_t source = line.find("<source href='cell");
        if (source != std::string::npos) current = std::stoul(line.substr(source + 18));
        const std::size_t type = line.find("<symbol type='");
        const std::size_t data = line.find("<![CDATA[");
        if (type == std::string::npos || data == std::string::npos || current >= cells.size())
            continue;
        const std::size_t typeEnd = line.find('\'', type + 14);
        const std::size_t dataEnd = line.find("]]>", data);
        read[current].push_back(line.substr(type + 14, typeEnd - type - 14) + ":" +
                                line.substr(data + 9, dataEnd - data - 9));
    }
    return read;
}

std::vector<ReadbackSheet> ReadbackSheets() {
    using tags::MailTypeId;
    using tags::TagKind;
    auto sheet = [](TagKind kind, MailTypeId type, const char* mailerId, bool oneInchSacks,
                    std::vector<tags::TagRow> rows) {
        tags::TagSheet s;
        s.kind = kind;
        s.type = type;
        s.rows = std::move(rows);
        s.company = "ACME MAIL";
        s.origin = "AUSTIN TX";
        s.mailerId = mailerId;
        s.fonts =
            tags::TagFontsOf(settings::ReadLinesFile(fs::path(ZOLVANE_SOURCE_DATA) / "fonts.dat"));
        s.fonts.oneInchSacks = oneInchSacks;
        return s;
    };
    return {
        {"traditional tray", "sla",
         sheet(TagKind::Traditional, MailTypeId::SLA, "123456", false,
               {
                   {"DALLAS TX 75201", "5-Digit", "", ""},
                   {"DALLAS TX 75202", "Carrier Rte - Basic", "C043", ""},
                   {"AUSTIN TX 787", "3-Digit Scheme", "A", ""},
                   {"HOUSTON TX 77002-1234", "CRs to a Single 5-Digit Zip", "", ""},
                   {"NEW YORK NY 10001", "Carrier Rte - Saturation", "R002", ""},
                   {"BOSTON MA O2101", "AADC", "", ""},
                   {"SEATTLE WA 98101", "Mixed AADC", "", ""},
                   {"DENVER CO 80202", "5-Digit Scheme", "", ""},
                   {"MIAMI FL 33101", "Carrier Rte - High Density", "C1", ""},
                   {"PHOENIX AZ 85001", "3-Digit", "", ""},
               })},
        {"traditional sack", "SPI",
         sheet(TagKind::Traditional, MailTypeId::SPI, "123456", true,
               {
                   {"DALLAS TX 75201", "5-Digit", "", ""},
                   {"DALLAS TX 75202", "Carrier Rte - Basic", "C043", ""},
                   {"AUSTIN TX 78701", "SCF", "", ""},
                   {"HOUSTON TX 77002", "CRs to a Single 5-Digit Zip", "", ""},
                   {"NEW YORK NY 10001", "Carrier Rte - Saturation", "R002", ""},
                   {"BOSTON MA 02101", "ASF", "", ""},
                   {"SEATTLE WA 98101", "Mixed NDC", "", ""},
                   {"DENVER CO 80202", "5-Digit Scheme", "", ""},
                   {"MIAMI FL 33101", "NDC", "", ""},
                   {"PHOENIX AZ 85001", "Carrier Rte - High Density", "C1", ""},
               })},
        {"intelligent, 6-digit mailer ID", "PFA",
         sheet(TagKind::Intelligent, MailTypeId::PFA, "123456", true,
               {
                   {"DALLAS TX 75201", "5-Digit", "", "12345678"},
                   {"DALLAS TX 75202", "5-Digit Scheme", "", "1"},
                   {"AUSTIN TX 78701", "3-Digit", "", "007"},
                   {"HOUSTON TX 77002", "SCF", "", "7"},
                   {"NEW YORK NY 10001", "ADC", "", "99999"},
                   {"BOSTON MA 02101", "Origin Mixed ADC", "", "12"},
                   {"SEATTLE WA 98101", "Mixed ADC", "", "13"},
                   {"DENVER CO 80202", "5-Digit", "", "14"},
                   {"MIAMI FL 33101", "3-Digit", "", "15"},
                   {"PHOENIX AZ 85001", "ADC", "", "16"},
               })},
        {"intelligent, 9-digit mailer ID", "pfn",
         sheet(TagKind::Intelligent, MailTypeId::PFN, "901234567", false,
               {
                   {"DALLAS TX 75201", "Carrier Rte - Basic", "C043", "42"},
                   {"DALLAS TX 75202", "5-Digit Scheme", "", "1"},
                   {"AUSTIN TX 78701", "CRs to a 5-Digit Scheme", "", "007"},
                   {"HOUSTON TX 77002", "SCF", "", "7"},
                   {"NEW YORK NY 10001", "ADC", "", "99999"},
                   {"BOSTON MA 02101", "Origin Mixed ADC", "", "12"},
                   {"SEATTLE WA 98101", "Carrier Rte - Saturation", "R1", "13"},
                   {"DENVER CO 80202", "5-Digit", "", "14"},
                   {"MIAMI FL 33101", "3-Digit", "", "15"},
                   {"PHOENIX AZ 85001", "Mixed ADC", "", "16"},
               })},
    };
}

int PdfPageCount(const fs::path& pdf) {
    std::istringstream info(Capture("pdfinfo " + ShellQuoted(pdf)));
    for (std::string line; std::getline(info, line);)
        if (line.rfind("Pages:", 0) == 0) return std::stoi(line.substr(6));
    return 0;
}

void ExpectTagSheetPdf(const fs::path& pdf, const tags::TagSheet& sheet,
                       const print::PrintDevice& device) {
    const std::size_t pageCount = std::max<std::size_t>(1, (sheet.rows.size() + 9) / 10);
    ASSERT_EQ(PdfPageCount(pdf), static_cast<int>(pageCount)) << pdf;
    const auto words = PdfWords(pdf, device.dpiY);
    ASSERT_EQ(words.size(), pageCount);
    const print::DeviceUnits u = print::UnitsForDpi(device.dpiX, device.dpiY);
    for (std::size_t page = 0; page < pageCount; ++page) {
        const GrayImage image = RasterPdfPage(pdf, device.dpiY, static_cast<int>(page) + 1);
        ASSERT_GT(image.width, 0) << "pdftoppm could not read " << pdf;
        std::vector<PageRect> cells;
        std::vector<ExpectedTag> expected;
        for (int n = 1; n <= 10; ++n) {
            const std::size_t index = page * 10 + static_cast<std::size_t>(n - 1);
            const int top = print::Px(device.offsetTop <= 36.0f * u.y ? 36 : 180, u.y) +
                            (n - 1) / 2 * print::Px(144, u.y);
            cells.push_back({print::Px(n % 2 ? 54 : 306, u.x),
                             top,
                             print::Px(252, u.x),
                             print::Px(144, u.y),
                             {}});
            const bool filled = index < sheet.rows.size() && !sheet.rows[index].topLine.empty();
            expected.push_back(filled ? Expect(sheet, sheet.rows[index], n, device)
                                      : ExpectedTag{});
        }
        const auto read = ReadBarcodes(image, cells);
        for (int n = 1; n <= 10; ++n) {
            const ExpectedTag& tag = expected[static_cast<std::size_t>(n - 1)];
            const std::string where = pdf.filename().string() + " page " +
                                      std::to_string(page + 1) + " tag " + std::to_string(n) +
                                      " at " + std::to_string(device.dpiY) + " dpi";
            const auto& symbols = read[static_cast<std::size_t>(n - 1)];
            EXPECT_EQ(symbols, tag.symbol.empty() ? std::vector<std::string>{}
                                                  : std::vector<std::string>{tag.symbol})
                << where;
            if (tag.symbol.empty()) continue;
            ExpectBars(image, tag.bars, where);
            for (const Placement& text : tag.texts) ExpectText(words[page], text, where);
        }
    }
}

}  // namespace zolvane::testing
