#include "text/bytes.h"

#include <charconv>

namespace zolvane::text {

std::optional<std::int64_t> ParseInteger(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

std::vector<std::string> SplitAt(std::string_view s, char separator) {
    std::vector<std::string> pieces;
    for (;;) {
        const std::size_t at = s.find(separator);
        pieces.emplace_back(s.substr(0, at));
        if (at == std::string_view::npos) return pieces;
        s.remove_prefix(at + 1);
    }
}

}  // namespace zolvane::text
