#include "symbology/imb_decode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/imb_cases.h"
#include "symbology/imb.h"

namespace zolvane::symbology {
namespace {

constexpr char kTracking[] = "01234567094987654321";
constexpr char kNoRouting[] = "ATTFATTDTTADTAATTDTDTATTDAFDDFADFDFTFFFFFTATFAAAATDFFTDAADFTFDTDT";

using Code = testing::ImbInput;
using testing::RandomImbInputs;

TEST(DecodeIMB, ReadsBackEveryUspsTestCaseThatEncodes) {
    int decoded = 0;
    for (const auto& row : testing::ReadUspsTestCases()) {
        if (row.code != "00") continue;
        SCOPED_TRACE("case " + row.number);
        const ImbDecoded d = DecodeIMB(row.bars);
        ASSERT_TRUE(d.ok()) << ImbDecodeErrorMessage(d.error);
        EXPECT_EQ(d.tracking, row.tracking);
        EXPECT_EQ(d.routing, row.routing);
        EXPECT_EQ(d.letters, row.bars);
        EXPECT_EQ(d.repairedBar, 0);
        ++decoded;
    }
    EXPECT_EQ(decoded, 8128);
}

TEST(DecodeIMB, RoundTripsAMillionRandomCodes) {
    int failures = 0;
    for (const Code& c : RandomImbInputs(1000000, 9)) {
        char bars[kImbBarCount];
        ASSERT_EQ(EncodeIMB(c.routing, c.tracking, bars), ImbError::None);
        const ImbDecoded d = DecodeIMB(std::string_view(bars, kImbBarCount));
        if ((!d.ok() || d.tracking != c.tracking || d.routing != c.routing) && ++failures <= 5)
            ADD_FAILURE() << c.tracking << " '" << c.routing << "' came back as " << d.tracking
                          << " '" << d.routing << "': " << ImbDecodeErrorMessage(d.error);
    }
    EXPECT_EQ(failures, 0);
}

// A changed bar is never taken for another barcode: the reading is repaired to the code that was
// printed, or refused.
TEST(DecodeIMB, EverySingleBarChangeIsRepairedOrRefused) {
    int repaired = 0, refused = 0;
    for (const Code& c : RandomImbInputs(400, 31)) {
        const std::string bars = EncodeIMB(c.routing, c.tracking).bars;
        for (std::size_t bar = 0; bar < kImbBarCount; ++bar) {
            for (char letter : {'T', 'D', 'A', 'F'}) {
                if (letter == bars[bar]) continue;
                std::string damaged = bars;
                damaged[bar] = letter;
                const ImbDecoded d = DecodeIMB(damaged);
                if (!d.ok()) {
                    EXPECT_NE(d.validRepairs, 1);
                    ++refused;
                    continue;
                }
                ASSERT_EQ(d.repairedBar, int(bar) + 1) << damaged;
                ASSERT_EQ(d.tracking, c.tracking) << damaged;
                ASSERT_EQ(d.routing, c.routing) << damaged;
                ASSERT_EQ(d.letters, bars);
                ++repaired;
            }
        }
    }
    // Nearly every damaged bar is repairable; the few with two valid readings are refused.
    EXPECT_GT(repaired, 40 * refused);
}

TEST(DecodeIMB, AmbiguousRepairsAreRefusedAndCounted) {
    int ambiguous = 0;
    for (const Code& c : RandomImbInputs(400, 31)) {
        const std::string bars = EncodeIMB(c.routing, c.tracking).bars;
        for (std::size_t bar = 0; bar < kImbBarCount && ambiguous == 0; ++bar) {
            std::string damaged = bars;
            damaged[bar] = bars[bar] == 'T' ? 'F' : 'T';
            const ImbDecoded d = DecodeIMB(damaged);
            if (d.ok()) continue;
            EXPECT_GE(d.validRepairs, 2);
            EXPECT_TRUE(d.tracking.empty());
            ++ambiguous;
        }
    }
    EXPECT_GT(ambiguous, 0) << "no ambiguous damage found among the samples";
}

TEST(DecodeIMB, SaysWhyLettersDoNotDecode) {
    struct Case {
        const char* what;
        std::string letters;
        ImbDecodeError error;
    };
    std::string badLetter = kNoRouting;
    badLetter[30] = 'X';
    const Case cases[] = {
        {"64 letters", std::string(kNoRouting).substr(1), ImbDecodeError::WrongLength},
        {"66 letters", std::string(kNoRouting) + "T", ImbDecodeError::WrongLength},
        {"empty", "", ImbDecodeError::WrongLength},
        {"a letter that is no bar", badLetter, ImbDecodeError::NotABarLetter},
        {"trackers only", std::string(65, 'T'), ImbDecodeError::NotACharacter},
        {"full bars only", std::string(65, 'F'), ImbDecodeError::NotACharacter},
        // The first published barcode with character C complemented: one check bit turned.
        {"check sequence", "ATAFATDDTTAFTAATADTDTATDDAFDFFADFDATFFFDFTADFAAATTDAFTDATDFTFDDDT",
         ImbDecodeError::CheckMismatch},
        // The same with character J replaced by the next table entry: an odd codeword.
        {"odd last codeword", "ATTFATTFTTADDAATTDTDTADTDAFFDFADFDFTFAFFFTTTFAAAATDFDTDAATFTFDTDT",
         ImbDecodeError::NoSuchValue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ImbDecoded d = DecodeIMB(c.letters);
        EXPECT_EQ(d.error, c.error) << ImbDecodeErrorMessage(d.error);
        EXPECT_EQ(d.validRepairs, 0);
        EXPECT_TRUE(d.tracking.empty());
        EXPECT_FALSE(ImbDecodeErrorMessage(c.error).empty());
    }
}

TEST(DecodeIMB, ReadsLowerCaseLetters) {
    std::string lower = kNoRouting;
    for (char& c : lower) c = static_cast<char>(c - 'A' + 'a');
    const ImbDecoded d = DecodeIMB(lower);
    ASSERT_TRUE(d.ok());
    EXPECT_EQ(d.tracking, kTracking);
    EXPECT_EQ(d.routing, "");
    EXPECT_EQ(d.letters, kNoRouting);
}

TEST(SplitTrackingCode, NamesTheFourFields) {
    struct Case {
        const char* tracking;
        TrackingFields fields;
    };
    const Case cases[] = {
        {"01234567094987654321", {"01", "234", "567094", "987654321"}},
        {"00270912345678000001", {"00", "270", "912345678", "000001"}},
    };
    for (const Case& c : cases) {
        const TrackingFields f = SplitTrackingCode(c.tracking);
        EXPECT_EQ(f.barcodeId, c.fields.barcodeId);
        EXPECT_EQ(f.serviceType, c.fields.serviceType);
        EXPECT_EQ(f.mailerId, c.fields.mailerId);
        EXPECT_EQ(f.serial, c.fields.serial);
    }
}

}  // namespace
}  // namespace zolvane::symbology
