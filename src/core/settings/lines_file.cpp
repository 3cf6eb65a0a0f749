#include "settings/lines_file.h"

#include <cctype>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "io/durable_file.h"

namespace zolvane::settings {

std::vector<std::string> SplitLines(std::string_view content) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < content.size(); ++i) {
        char c = content[i];
        if (c != '\r' && c != '\n') continue;
        lines.emplace_back(content.substr(start, i - start));
        if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < content.size()) lines.emplace_back(content.substr(start));
    return lines;
}

std::string JoinLinesCrLf(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

std::vector<std::string> ReadLinesFile(const std::filesystem::path& path) {
    auto fail = [&](int error) {
        std::string why = error ? std::strerror(error) : "it is not a file";
        for (char& c : why) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return SettingsError("Zolvane could not read its settings file " + path.string() + " (" +
                             why + "). Nothing was changed.");
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw fail(errno);
    struct stat st;
    const int statError = ::fstat(fd, &st) != 0 ? errno : 0;
    if (statError || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw fail(statError);
    }
    // Every byte or nothing: a read that fails part way is an error, never a
    // shorter file.
    std::string content;
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            throw fail(error);
        }
        if (got == 0) break;
        content.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return SplitLines(content);
}

void WriteLinesFile(const std::filesystem::path& path, const std::vector<std::string>& lines) {
    if (!io::ReplaceFileWhole(path, JoinLinesCrLf(lines)))
        throw SettingsError("Zolvane could not save its settings file " + path.string() + ".");
}

}  // namespace zolvane::settings
