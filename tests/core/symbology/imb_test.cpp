#include "symbology/imb.h"

#include <gtest/gtest.h>
#include <zint.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "imb_reference.h"
#include "support/imb_cases.h"

namespace zolvane::symbology {
namespace {

constexpr std::string_view kTracking = "01234567094987654321";

struct Published {
    const char* routing;
    const char* bars;
};
constexpr Published kPublished[] = {
    {"", "ATTFATTDTTADTAATTDTDTATTDAFDDFADFDFTFFFFFTATFAAAATDFFTDAADFTFDTDT"},
    {"01234", "DTTAFADDTTFTDTFTFDTDDADADAFADFATDDFTAAAFDTTADFAAATDFDTDFADDDTDFFT"},
    {"012345678", "ADFTTAFDTTTTFATTADTAAATFTFTATDAAAFDDADATATDTDTTDFDTDATADADTDFFTFA"},
    {"01234567891", "AADTFFDFTDADTAADAATFDTDDAAADDTDTTDAFADADDDTFFFDDTTTADFAAADFTDAADA"},
};

// libzint's Intelligent Mail symbol read back as our letters.
class Zint {
  public:
    Zint() : symbol_(ZBarcode_Create()) { symbol_->symbology = BARCODE_USPS_IMAIL; }
    ~Zint() { ZBarcode_Delete(symbol_); }
    Zint(const Zint&) = delete;
    Zint& operator=(const Zint&) = delete;

    // The 65 letters, or an empty text when libzint refuses the input.
    std::string Encode(std::string_view routing, std::string_view tracking) {
        ZBarcode_Clear(symbol_);
        std::string input(tracking);
        if (!routing.empty()) input.append("-").append(routing);
        const int status = ZBarcode_Encode(
            symbol_, reinterpret_cast<const unsigned char*>(input.data()), int(input.size()));
        if (status >= ZINT_ERROR || symbol_->rows != 3 || symbol_->width != 129) return {};
        std::string bars;
        for (int col = 0; col < symbol_->width; col += 2) {
            if (!Module(1, col)) return "?";  // every bar has its tracker
            const bool up = Module(0, col), down = Module(2, col);
            bars += up ? (down ? 'F' : 'A') : (down ? 'D' : 'T');
        }
        return bars;
    }

  private:
    bool Module(int row, int col) const {
        return symbol_->encoded_data[row][col >> 3] >> (col & 7) & 1;
    }
    zint_symbol* symbol_;
};

using testing::ImbInput;
using testing::RandomImbInputs;

bool AllDigits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

TEST(ImbTable, HoldsEveryFiveAndTwoOfThirteenValueOnce) {
    const auto& table = InitImbTables();
    ASSERT_EQ(table.size(), 1365u);
    EXPECT_EQ(&InitImbTables(), &table);
    EXPECT_EQ(table[0], "0000000011111");
    EXPECT_EQ(table[1], "1111100000000");
    EXPECT_EQ(table[1286], "0000111110000");
    EXPECT_EQ(table[1287], "0000000000011");

    std::set<unsigned> values;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::string& text = table[i];
        ASSERT_EQ(text.size(), 13u) << "entry " << i;
        ASSERT_EQ(text.find_first_not_of("01"), std::string::npos) << "entry " << i;
        const auto value = static_cast<unsigned>(std::stoul(text, nullptr, 2));
        EXPECT_EQ(std::popcount(value), i < 1287 ? 5 : 2) << "entry " << i << " " << text;
        values.insert(value);
    }
    EXPECT_EQ(values.size(), 1365u) << "some value appears twice";
    for (unsigned v = 0; v < 8192; ++v) {
        const int ones = std::popcount(v);
        if (ones == 5 || ones == 2) {
            EXPECT_TRUE(values.count(v)) << v << " missing";
        }
    }
}

// The published rows give the letters; a row the USPS encoder refuses is refused here where this
// program's rules say so, and otherwise encoded from its first 20 tracking digits (a longer
// tracking code) or without a routing code (a routing code of another length), as libzint does
// for that input.
TEST(EncodeIMB, AgreesWithTheUspsEncoderTestCases) {
    const std::vector<testing::UspsCase> rows = testing::ReadUspsTestCases();
    ASSERT_EQ(rows.size(), 10000u);
    Zint zint;
    int encoded = 0, encodedBeyond = 0, tooShort = 0, notDigits = 0, above4 = 0, routing = 0;
    for (const testing::UspsCase& row : rows) {
        SCOPED_TRACE("case " + row.number + " tracking '" + row.tracking + "' routing '" +
                     row.routing + "' code " + row.code);
        const ImbResult ours = EncodeIMB(row.routing, row.tracking);
        auto expectRefusal = [&ours](ImbError error, int& count) {
            EXPECT_EQ(ours.error, error);
            EXPECT_TRUE(ours.bars.empty());
            ++count;
        };
        if (row.code == "00") {
            EXPECT_EQ(ours.bars, row.bars);
            ++encoded;
        } else if (row.code == "09" && row.tracking.size() < 20) {
            expectRefusal(ImbError::TrackingTooShort, tooShort);
        } else if (row.code == "10" ||
                   (row.code == "09" && !AllDigits(row.tracking.substr(0, 20)))) {
            expectRefusal(ImbError::TrackingNotDigits, notDigits);
        } else if (row.code == "11") {
            expectRefusal(ImbError::SecondDigitAbove4, above4);
        } else if (row.code == "13") {
            expectRefusal(ImbError::RoutingNotDigits, routing);
        } else {
            ASSERT_TRUE(row.code == "09" || row.code == "12");
            const std::string used = row.code == "12" ? "" : row.routing;
            const std::string want = zint.Encode(used, row.tracking.substr(0, 20));
            ASSERT_EQ(want.size(), 65u);
            EXPECT_EQ(ours.bars, want);
            ++encodedBeyond;
        }
    }
    EXPECT_EQ(encoded, 8128);
    EXPECT_EQ(encodedBeyond, 94);
    EXPECT_EQ(tooShort, 118);
    EXPECT_EQ(notDigits, 20);
    EXPECT_EQ(above4, 1629);
    EXPECT_EQ(routing, 11);
}

TEST(EncodeIMB, EdgeCases) {
    const std::string tracking(kTracking);
    struct Case {
        const char* what;
        std::string routing, tracking;
        const char* bars;
    };
    const Case cases[] = {
        {"no routing code", "", tracking, kPublished[0].bars},
        {"ZIP code", "01234", tracking, kPublished[1].bars},
        {"ZIP+4", "012345678", tracking, kPublished[2].bars},
        {"ZIP+4 and delivery point", "01234567891", tracking, kPublished[3].bars},
        {"10 characters: no routing code", "0123456789", tracking, kPublished[0].bars},
        {"1 character: no routing code", "7", tracking, kPublished[0].bars},
        {"12 characters: no routing code", "012345678912", tracking, kPublished[0].bars},
        {"a wrong length is not read", "01234-678X", tracking, kPublished[0].bars},
        {"23-digit tracking code: first 20", "01234", tracking + "999", kPublished[1].bars},
        {"characters after the 20th are not read", "012345678", tracking + "x-",
         kPublished[2].bars},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ImbResult r = EncodeIMB(c.routing, c.tracking);
        EXPECT_TRUE(r.ok());
        EXPECT_EQ(r.bars, c.bars);
        char out[kImbBarCount + 1];
        out[kImbBarCount] = '#';
        ASSERT_EQ(EncodeIMB(c.routing, c.tracking, out), ImbError::None);
        EXPECT_EQ(std::string_view(out, kImbBarCount), c.bars);
        EXPECT_EQ(out[kImbBarCount], '#') << "wrote past 65 letters";
    }
}

TEST(EncodeIMB, RefusesInvalidInputWithoutWritingAnything) {
    const std::string tracking(kTracking);
    struct Case {
        std::string routing, tracking;
        ImbError error;
    };
    const Case cases[] = {
        {"", "", ImbError::TrackingTooShort},
        {"01234", "0123456709498765432", ImbError::TrackingTooShort},
        {"0123a", "0123", ImbError::TrackingTooShort},
        {"", "0123456709498765432x", ImbError::TrackingNotDigits},
        {"", " 1234567094987654321", ImbError::TrackingNotDigits},
        {"", "012345670949876543/1", ImbError::TrackingNotDigits},
        {"", "012345670949876543:1", ImbError::TrackingNotDigits},
        {"", "0123456709\262987654321", ImbError::TrackingNotDigits},  // a high byte
        {"", "0923456709498765432x", ImbError::TrackingNotDigits},
        {"", "05234567094987654321", ImbError::SecondDigitAbove4},
        {"", "09234567094987654321", ImbError::SecondDigitAbove4},
        {"0123a", "05234567094987654321", ImbError::SecondDigitAbove4},
        {"0123a", tracking, ImbError::RoutingNotDigits},
        {" 1234", tracking, ImbError::RoutingNotDigits},
        {"01234-678", tracking, ImbError::RoutingNotDigits},
        {"0123456789O", tracking, ImbError::RoutingNotDigits},
        {"0123/", tracking, ImbError::RoutingNotDigits},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("tracking '" + c.tracking + "' routing '" + c.routing + "'");
        std::string out(kImbBarCount, '#');
        EXPECT_EQ(EncodeIMB(c.routing, c.tracking, out.data()), c.error);
        EXPECT_EQ(out, std::string(kImbBarCount, '#'));
        const ImbResult r = EncodeIMB(c.routing, c.tracking);
        EXPECT_EQ(r.error, c.error);
        EXPECT_TRUE(r.bars.empty());
        EXPECT_FALSE(ImbErrorMessage(c.error).empty());
    }
}

TEST(EncodeIMB, MatchesLibzintOnRandomInputs) {
    Zint zint;
    for (const Published& p : kPublished) ASSERT_EQ(zint.Encode(p.routing, kTracking), p.bars);

    int mismatches = 0;
    for (const ImbInput& in : RandomImbInputs(100000, 20240611)) {
        char out[kImbBarCount];
        ASSERT_EQ(EncodeIMB(in.routing, in.tracking, out), ImbError::None) << in.tracking;
        const std::string want = zint.Encode(in.routing, in.tracking);
        if (std::string_view(out, kImbBarCount) != want && ++mismatches <= 10)
            ADD_FAILURE() << "tracking " << in.tracking << " routing '" << in.routing << "'\n ours "
                          << std::string_view(out, kImbBarCount) << "\nzint " << want;
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(EncodeIMB, MatchesTheDigitByDigitReference) {
    for (const Published& p : kPublished)
        ASSERT_EQ(reference::Encode(p.routing, kTracking), p.bars);

    int mismatches = 0;
    for (const ImbInput& in : RandomImbInputs(50000, 77)) {
        const ImbResult ours = EncodeIMB(in.routing, in.tracking);
        const std::string want = reference::Encode(in.routing, in.tracking);
        if (ours.bars != want && ++mismatches <= 10)
            ADD_FAILURE() << "tracking " << in.tracking << " routing '" << in.routing << "'\n ours "
                          << ours.bars << "\n ref " << want;
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace zolvane::symbology
