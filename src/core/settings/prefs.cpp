#include "settings/prefs.h"

#include "address/units.h"
#include "io/file_lock.h"
#include "settings/lines_file.h"
#include "symbology/imb.h"
#include "text/bytes.h"

namespace zolvane::settings {

Prefs::Prefs(std::vector<std::string> lines) : m_lines(std::move(lines)) {
    if (m_lines.size() < kPrefLineCount) m_lines.resize(kPrefLineCount);
}

bool Prefs::Upgrade(std::vector<std::string>& lines) {
    const std::size_t readCount = lines.size();
    if (readCount >= kPrefLineCount) return false;
    lines.resize(kPrefLineCount);
    static const char* const kFixed[] = {"000000000", "000001", "1", "0", "0", "f",
                                         "f",         "0",      "0", "f", "0"};
    for (int i = 0; i < 11; ++i) lines[9 + i] = kFixed[i];
    if (readCount < 19) {
        // The older layout had no line for the barcode kind: everything from
        // line 1 moves down one place, and the old line 8 is lost.
        lines[8] = lines[6];
        lines[6] = lines[5];
        lines[5] = lines[4];
        lines[4] = lines[3];
        lines[3] = lines[2];
        lines[2] = lines[1];
        lines[1] = "1";
    }
    return true;
}

Prefs Prefs::Load(const std::filesystem::path& dataFolder) {
    auto lines = ReadLinesFile(dataFolder / kPrefsFileName);
    const bool upgraded = Upgrade(lines);
    Prefs prefs(std::move(lines));
    if (upgraded) {
        prefs.Save(dataFolder);
    } else {
        prefs.m_savedSerial = prefs.Get(PrefLine::NextSerial);
    }
    return prefs;
}

void Prefs::PutSaved(PrefLine line, std::string value) {
    if (line == PrefLine::NextSerial) m_savedSerial = value;
    Put(line, std::move(value));
}

std::optional<std::int64_t> Prefs::GetInt(PrefLine line) const {
    return text::ParseInteger(Get(line));
}

void Prefs::Save(const std::filesystem::path& dataFolder) {
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].find_first_of("\r\n") != std::string::npos)
            throw SettingsError(
                "Zolvane did not save its settings: " + PrefLineName(static_cast<PrefLine>(i)) +
                " holds a line break, which no setting may hold.");
    }
    const auto path = dataFolder / kPrefsFileName;
    PrefsLock lock(dataFolder);
    std::vector<std::string> lines = m_lines;
    std::string& serial = lines[Index(PrefLine::NextSerial)];
    if (m_savedSerial && serial == *m_savedSerial && std::filesystem::exists(path)) {
        const auto onDisk = ReadLinesFile(path);
        if (onDisk.size() >= kPrefLineCount) serial = onDisk[Index(PrefLine::NextSerial)];
    }
    WriteLinesFile(path, lines);
    PutSaved(PrefLine::NextSerial, serial);
}

struct PrefsLock::Held {
    explicit Held(const std::filesystem::path& path) : lock(path) {}
    io::LockFile lock;
};

PrefsLock::PrefsLock(const std::filesystem::path& dataFolder)
    : m_held(std::make_unique<Held>(dataFolder / kPrefsLockFileName)) {
    if (!m_held->lock.Held())
        throw SettingsError("Zolvane could not lock its settings in " + dataFolder.string() +
                            ". Another copy of Zolvane may be busy with them, or the folder may "
                            "not allow changes. Please try again.");
}

PrefsLock::~PrefsLock() = default;

std::string PrefLineName(PrefLine line) {
    static const char* const kNames[kPrefLineCount] = {
        "an unused line",
        "the kind of barcode",
        "where barcodes are saved",
        "the name of the barcodes-only file",
        "the POSTNET frame-bar character",
        "an unused line",
        "the mail type for tags",
        "the mailer's name for tags",
        "the mailer's city and state for tags",
        "the mailer ID",
        "the next serial number",
        "the class of mail",
        "the service option",
        "the address correction option",
        "the IMB Tracing or Confirm choice",
        "the OEL choice",
        "the kind of single reply-mail barcode",
        "the single reply-mail type",
        "the single reply-mail Confirm choice",
        "the serial-number option",
        "the fixed serial number",
        "the last mailing list opened",
    };
    const int n = static_cast<int>(line);
    const char* name = n >= 0 && n < kPrefLineCount ? kNames[n] : "a line";
    return std::string(name) + " (line " + std::to_string(n + 1) + " of prefs.dat)";
}

FontsLines FontsLines::Load(const std::filesystem::path& dataFolder) {
    auto lines = ReadLinesFile(dataFolder / kFontsFileName);
    if (lines.size() == 7) lines.emplace_back("0");
    return FontsLines(std::move(lines));
}

void FontsLines::Put(std::size_t n, std::string value) {
    if (n >= m_lines.size()) m_lines.resize(n + 1);
    m_lines[n] = std::move(value);
}

void FontsLines::Save(const std::filesystem::path& dataFolder) const {
    WriteLinesFile(dataFolder / kFontsFileName, m_lines);
}

LoadedSettings LoadSettings(const std::filesystem::path& dataFolder) {
    symbology::InitImbTables();
    LoadedSettings loaded{Prefs::Load(dataFolder), FontsLines::Load(dataFolder)};
    address::UnitDesignators();
    return loaded;
}

}  // namespace zolvane::settings
