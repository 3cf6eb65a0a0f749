#include "settings/prefs_check.h"

#include <initializer_list>

#include "settings/prefs.h"
#include "text/bytes.h"

namespace zolvane::settings {

namespace {

std::string Damaged(PrefLine line, const std::string& value, std::string_view meaning) {
    return "Zolvane's settings file is damaged: " + PrefLineName(line) + " holds " +
           ShownValue(value) + ", which is not " + std::string(meaning) +
           ". Please set it again (in the desktop program's Barcode Preferences or Intelligent "
           "Barcode Setup, or with zolvane-cli settings) and try again.";
}

bool OneOf(const std::string& value, std::initializer_list<std::string_view> allowed) {
    for (auto a : allowed)
        if (value == a) return true;
    return false;
}

}  // namespace

bool IsFrameBarCharacter(std::string_view value) {
    if (value.size() != 1) return false;
    const auto c = static_cast<unsigned char>(value[0]);
    return (c > 0x20 && c < 0x7F) || c > 0xA0;
}

std::string ShownValue(std::string_view value) {
    constexpr std::size_t kShown = 24;
    static const char kHex[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (std::size_t i = 0; i < value.size() && i < kShown; ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    out += value.size() > kShown ? "...\"" : "\"";
    return out;
}

std::string CheckPrefsForRun(const Prefs& prefs) {
    struct Choice {
        PrefLine line;
        std::initializer_list<std::string_view> allowed;
        const char* meaning;
    };
    auto check = [&](std::initializer_list<Choice> choices) -> std::string {
        for (const auto& c : choices)
            if (!OneOf(prefs.Get(c.line), c.allowed))
                return Damaged(c.line, prefs.Get(c.line), c.meaning);
        return {};
    };
    const char* const kZeroOrOne = "0 or 1";
    if (auto m = check({{PrefLine::BarcodeKind, {"0", "1"}, kZeroOrOne},
                        {PrefLine::BarcodeOutput, {"0", "1"}, kZeroOrOne},
                        {PrefLine::BarcodesOnlyName, {"0", "1", ""}, kZeroOrOne}});
        !m.empty())
        return m;
    if (prefs.Get(PrefLine::BarcodeKind) == "1") {
        const std::string& frame = prefs.Get(PrefLine::FrameBar);
        if (!IsFrameBarCharacter(frame))
            return Damaged(PrefLine::FrameBar, frame, "one printable character");
        return {};
    }
    const std::string& mailerId = prefs.Get(PrefLine::MailerId);
    if (!text::AllDigits(mailerId)) return Damaged(PrefLine::MailerId, mailerId, "made of digits");
    return check({{PrefLine::MailClass, {"0", "1", "2", "3"}, "0, 1, 2 or 3"},
                  {PrefLine::ImbService, {"0", "1", "2"}, "0, 1 or 2"},
                  {PrefLine::AddressCorrection, {"0", "1", "2", "3"}, "0, 1, 2 or 3"},
                  {PrefLine::Confirm, {"t", "f", ""}, "t or f"},
                  {PrefLine::Oels, {"t", "f", ""}, "t or f"},
                  {PrefLine::SerialOption, {"0", "1", "2"}, "0, 1 or 2"}});
}

}  // namespace zolvane::settings
