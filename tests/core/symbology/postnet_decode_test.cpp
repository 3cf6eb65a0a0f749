#include "symbology/postnet_decode.h"

#include <gtest/gtest.h>
#include <zint.h>

#include <random>
#include <string>

#include "support/zint_reference.h"
#include "symbology/postnet.h"

namespace zolvane::symbology {
namespace {

// libzint's POSTNET bars as F and H: a full bar fills both rows, a half bar only the lower one.
std::string ZintBars(testing::ZintEncoder& zint, const std::string& digits) {
    const auto rows = zint.Rows(digits);
    if (rows.size() != 2) return {};
    std::string bars;
    for (std::size_t col = 0; col < rows[1].size(); col += 2) {
        if (rows[1][col] != '1') return "?";
        bars += rows[0][col] == '1' ? 'F' : 'H';
    }
    return bars;
}

TEST(DecodePostnet, ReadsLibzintBarsBackToTheDigitsAndCheckDigit) {
    testing::ZintEncoder zint(BARCODE_POSTNET);
    std::mt19937 rng(5);
    for (std::size_t length : {5, 9, 11}) {
        for (int i = 0; i < 200; ++i) {
            const std::string digits = testing::RandomDigits(rng, length);
            const std::string bars = ZintBars(zint, digits);
            ASSERT_EQ(bars.size(), (length + 1) * 5 + 2) << digits << " " << zint.ErrorText();
            const PostnetDecoded d = DecodePostnet(bars);
            ASSERT_TRUE(d.ok()) << bars;
            EXPECT_EQ(d.digits, digits + PostnetCheckDigit(digits));
            EXPECT_EQ(PostnetBars(d.digits), bars);
        }
    }
}

TEST(DecodePostnet, EverySingleBarChangeIsRefused) {
    const std::string bars = PostnetBars("123456789230");
    for (std::size_t i = 0; i < bars.size(); ++i) {
        std::string damaged = bars;
        damaged[i] = bars[i] == 'F' ? 'H' : 'F';
        EXPECT_FALSE(DecodePostnet(damaged).ok()) << "bar " << i;
    }
}

TEST(DecodePostnet, SaysWhyBarsDoNotDecode) {
    const std::string good = PostnetBars("123456789230");
    struct Case {
        const char* what;
        std::string bars;
        PostnetDecodeError error;
    };
    const Case cases[] = {
        {"another letter", "F" + good.substr(1, 10) + "X" + good.substr(12),
         PostnetDecodeError::NotABar},
        {"a bar missing", good.substr(1), PostnetDecodeError::WrongBarCount},
        {"one digit only", PostnetBars("0"), PostnetDecodeError::WrongBarCount},
        {"empty", "", PostnetDecodeError::WrongBarCount},
        {"half frame bar", "H" + good.substr(1), PostnetDecodeError::NoFrameBars},
        {"three full bars", "FFFFHH" + good.substr(6), PostnetDecodeError::NotADigit},
        {"wrong check digit", PostnetBars("123456789231"), PostnetDecodeError::CheckDigitWrong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DecodePostnet(c.bars).error, c.error);
        EXPECT_FALSE(PostnetDecodeErrorMessage(c.error).empty());
    }
}

}  // namespace
}  // namespace zolvane::symbology
