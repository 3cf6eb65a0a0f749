/*
 * Runs one barcode pass over a mailing list, writing each record's barcode into the list or into a
 * separate barcodes-only file. RunBarcodes checks the settings and field widths, opens the
 * barcodes-only file when one is chosen, starts the list's pass and reserves serial numbers, in
 * that order. For each record it reads the ZIP+4 and serial number, has BarcodeMaker build a
 * POSTNET or IMB barcode and count the outcome, and hands both to RecordOutput. A SerialRelease
 * gives a reserved block back on any early return until the run commits. A summary is built from
 * the counts only after RecordOutput::Finish succeeds.
 */
#include "lists/barcode_run.h"

#include <charconv>
#include <cstring>
#include <memory>

#include "address/streetpoint.h"
#include "address/units.h"
#include "lists/ascii_records.h"
#include "lists/overwrite_guard.h"
#include "lists/replacing_pass.h"
#include "lists/source.h"
#include "settings/lines_file.h"
#include "settings/prefs.h"
#include "settings/prefs_check.h"
#include "settings/prefs_serials.h"
#include "settings/setup_checks.h"
#include "symbology/postnet.h"
#include "symbology/tracking.h"
#include "text/bytes.h"

namespace zolvane::lists {

using settings::PrefLine;

namespace {

// The ZIP+4 of a record as nine digits, or empty. The trimmed ZIP fields
// replace the fields, as the list is written back with them.
std::string_view RecordZip(std::vector<std::string>& f, const FieldAssignment& a, char (&zip)[9]) {
    // A field out of range gives an empty view. A trimmed field is stored back, so the record
    // written later carries the trimmed value. The view returned points into f and stays valid
    // only while f is unchanged.
    auto trimInPlace = [&](int field) -> std::string_view {
        if (field < 0 || static_cast<std::size_t>(field) >= f.size()) return {};
        std::string& s = f[static_cast<std::size_t>(field)];
        std::string_view t = text::TrimControl(s);
        if (t.size() != s.size()) {
            const std::size_t offset = static_cast<std::size_t>(t.data() - s.data());
            s = s.substr(offset, t.size());
        }
        return s;
    };
    std::size_t n = 0;
    // A negative zip9 means the ZIP is split over two fields, a 5-digit one and a 4-digit one.
    if (a.zip9 < 0) {
        std::string_view z5 = trimInPlace(a.zip5);
        std::string_view z4 = trimInPlace(a.zip4);
        // Only the combined length is checked here, which also keeps both copies inside the 9-byte
        // buffer; the digits are checked at the end.
        if (z5.size() + z4.size() != 9) return {};
        std::memcpy(zip, z5.data(), z5.size());
        std::memcpy(zip + z5.size(), z4.data(), z4.size());
        n = 9;
    } else {
        std::string_view z9 = trimInPlace(a.zip9);
        if (z9.size() == 9) {
            std::memcpy(zip, z9.data(), 9);
            n = 9;
        } else if (z9.size() == 10 && z9.find('-') == 5) {
            std::memcpy(zip, z9.data(), 5);
            std::memcpy(zip + 5, z9.data() + 6, 4);
            n = 9;
        }
    }
    // n stays 0 when no form fits, and any non-digit also gives an empty result.
    std::string_view z(zip, n);
    if (n != 9 || !text::AllDigits(z)) return {};
    return z;
}

std::string_view FieldOrEmpty(const std::vector<std::string>& f, int field) {
    if (field < 0 || static_cast<std::size_t>(field) >= f.size()) return {};
    return f[static_cast<std::size_t>(field)];
}

// A serial number as the run writes it: at least `width` digits.
std::string PaddedSerial(std::int64_t serial, std::size_t width) {
    // Longer numbers are kept whole, not cut: serial 42 at width 6 gives "000042", and 1234567 at
    // width 6 stays "1234567".
    std::string digits = std::to_string(serial);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return digits;
}

// What the summary says besides the counts: the automatic serial numbers the
// records took, from the first to the last (both already padded).
struct SerialRange {
    std::string first, last;
};

std::string BarcodesOnlyFolder(const RunOutput& output) {
    std::error_code ec;
    // When the absolute path cannot be made, the path as given is used for its folder.
    std::filesystem::path full = std::filesystem::absolute(output.barcodesOnlyPath, ec);
    if (ec) full = output.barcodesOnlyPath;
    return full.parent_path().string();
}

std::string Summary(const ListSource& source, const RunOutput& output, const RunCounts& c,
                    std::size_t records, const std::optional<SerialRange>& serials) {
    // The summary's lines are joined with "\r", the count of barcodes made coming first.
    std::string s = std::to_string(c.added);
    if (output.barcodesOnly) {
        s += " barcodes for " + LowerCaseFileName(source.Path()) + " have been saved in " +
             output.barcodesOnlyName + ".";
        // A name chosen in the save dialog is a full path already.
        if (output.barcodesOnlyName == output.barcodesOnlyPath.filename().string())
            s += "\r" + output.barcodesOnlyName + " is in the folder " +
                 BarcodesOnlyFolder(output) + ".";
    } else {
        s += " barcodes have been added to " + LowerCaseFileName(source.Path()) + ".";
    }
    if (serials) s += "\rSerial numbers " + serials->first + " to " + serials->last + " were used.";
    // A count of zero adds no line.
    auto line = [&](std::size_t count, const char* what) {
        if (count > 0) s += "\r" + std::to_string(count) + what;
    };
    line(c.zipSkipped, " records had blank or improper zip codes and were skipped.");
    line(c.dpSkipped, " records had blank or improper delivery point codes and were skipped.");
    line(c.serialSkipped, " records had blank or improper serial numbers and were skipped.");
    // The ZIP+4 hint appears only when every record was skipped for its ZIP; records > 0 keeps an
    // empty list from matching 0 == 0.
    if (records > 0 && c.zipSkipped == records)
        s += "\rA barcode needs the full ZIP+4 code of the address. Address-matching (CASS "
             "certified) software adds the ZIP+4 codes to a mailing list.";
    return s;
}

Notice Failure(std::string text) {
    return {std::move(text), NoticeIcon::Error, NoticeBeep::Warning};
}

// Gives a reserved block of serial numbers back unless the run completed.
class SerialRelease {
  public:
    // Armed by FirstSerial once a block is reserved and disarmed just before the output is
    // committed, so every return in between gives the block back. The hooks are held by reference
    // and must outlive this object.
    explicit SerialRelease(const RunHooks& hooks) : m_hooks(hooks) {}
    ~SerialRelease() {
        if (m_armed && m_hooks.releaseSerials) m_hooks.releaseSerials();
    }
    SerialRelease(const SerialRelease&) = delete;
    SerialRelease& operator=(const SerialRelease&) = delete;
    void Arm() { m_armed = true; }
    void Disarm() { m_armed = false; }

  private:
    const RunHooks& m_hooks;
    bool m_armed = false;
};

// The run's settings, read once.
struct RunPlan {
    bool imb = false;
    bool autoSerials = false;
    bool serialsFromList = false;
    bool fixedSerials = false;
    bool serialsWritten = false;
    std::string frameBar;
    std::string fixedSerial;
    symbology::ImbSettings imbSettings;
    std::size_t serialPlace = 6;  // the digits of a serial number

    // SerialOption "0" is automatic, "1" read from the list, "2" one fixed number. Serials are
    // written only for IMB with automatic numbers. The initializers read imb and imbSettings,
    // which are declared, and so built, before the members using them. A 9-digit mailer ID leaves
    // 6 serial digits, any other 9.
    explicit RunPlan(const settings::Prefs& prefs)
        : imb(prefs.Get(PrefLine::BarcodeKind) == "0"),
          autoSerials(prefs.Get(PrefLine::SerialOption) == "0"),
          serialsFromList(prefs.Get(PrefLine::SerialOption) == "1"),
          fixedSerials(prefs.Get(PrefLine::SerialOption) == "2"),
          serialsWritten(imb && autoSerials),
          frameBar(prefs.Get(PrefLine::FrameBar)),
          fixedSerial(prefs.Get(PrefLine::FixedSerial)),
          imbSettings(symbology::ImbSettings::FromPrefs(prefs)),
          serialPlace(imbSettings.mailerId.size() == 9 ? 6 : 9) {}
};

// The serial number of one record, zero-padded to its place, or empty.
std::string_view RecordSerial(const RunPlan& plan, std::int64_t next,
                              const std::vector<std::string>& f, int serialField,
                              char (&buffer)[32]) {
    std::string_view raw;
    // The automatic number is formatted into the buffer itself, so raw may overlap the padded
    // result below.
    if (plan.autoSerials) {
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, next);
        raw = std::string_view(buffer, static_cast<std::size_t>(end - buffer));
    } else if (plan.serialsFromList) {
        raw = FieldOrEmpty(f, serialField);
    } else if (plan.fixedSerials) {
        raw = plan.fixedSerial;
    }
    raw = text::TrimControl(raw);
    // An empty value, or one too long for the buffer, is returned unpadded; Make then rejects it.
    if (raw.empty() || raw.size() > sizeof buffer) return raw;  // too long to be any serial
    const std::size_t width = std::max(raw.size(), plan.serialPlace);
    const std::size_t pad = width - raw.size();
    // memmove because raw may already lie in the buffer. With raw "42" and place 6: width 6, pad
    // 4, "42" moves to positions 4-5 and "0000" fills the front, giving "000042".
    std::memmove(buffer + pad, raw.data(), raw.size());
    std::memset(buffer, '0', pad);
    return std::string_view(buffer, width);
}

// Makes one record's barcode and counts it. The views point into the
// buffers, which live with the caller.
struct BarcodeMaker {
    const RunPlan& plan;
    const FieldAssignment& fields;
    RunCounts& counts;
    // These buffers hold what the returned views point at; each Make call may overwrite them.
    std::string postnet;
    std::string oneLine;
    char imbBars[symbology::kImbBarCount];

    // The street address; one that a quoted field spreads over several lines
    // is read as one line, its line breaks as blanks.
    std::string_view Address(const std::vector<std::string>& f) {
        // A line break is turned into a blank in a copy, so the field itself is left as written.
        const std::string_view address = FieldOrEmpty(f, fields.address);
        if (address.find_first_of("\r\n") == std::string_view::npos) return address;
        oneLine.assign(address);
        for (char& c : oneLine)
            if (c == '\r' || c == '\n') c = ' ';
        return oneLine;
    }

    // Each call adds one to exactly one count: zipSkipped, dpSkipped, serialSkipped or added. The
    // given delivery point is normalized before the ZIP is checked, with the ZIP as found, even an
    // empty one.
    std::string_view Make(std::vector<std::string>& f, std::string_view zip,
                          std::string_view serial) {
        std::optional<address::DeliveryPoint> given;
        if (fields.dp >= 0)
            given = address::NormalizeGivenDeliveryPoint(FieldOrEmpty(f, fields.dp), zip);
        if (zip.empty()) {
            ++counts.zipSkipped;
            return {};
        }
        if (!plan.imb) return Postnet(f, zip, given);
        std::optional<address::DeliveryPoint> dp = given;
        // Without a delivery-point field the point is derived from the street address; with one,
        // an unusable value is not replaced.
        if (fields.dp < 0) dp = address::HighriseDeliveryPoint(Address(f));
        if (!dp) {
            ++counts.dpSkipped;
            return {};
        }
        // An empty, non-numeric or too long serial, or any MakeIMB error, is counted as a serial
        // skip.
        if (serial.empty() || !text::AllDigits(serial) || serial.size() > plan.serialPlace ||
            symbology::MakeIMB(zip, address::AsText(*dp), FieldOrEmpty(f, fields.oel), "n", serial,
                               plan.imbSettings, {}, imbBars) != symbology::ImbError::None) {
            ++counts.serialSkipped;
            return {};
        }
        ++counts.added;
        return std::string_view(imbBars, sizeof imbBars);
    }

    std::string_view Postnet(std::vector<std::string>& f, std::string_view zip,
                             const std::optional<address::DeliveryPoint>& given) {
        // Three cases: no delivery-point field, where Highrise builds the bars from address and
        // ZIP; a usable given point, appended to the nine ZIP digits; or a bad given point,
        // skipped.
        if (fields.dp < 0) {
            postnet = address::Highrise(Address(f), zip, plan.frameBar);
        } else if (given) {
            std::string digits(zip);
            digits.append(address::AsText(*given));
            postnet = symbology::PostnetText(digits, plan.frameBar);
        } else {
            ++counts.dpSkipped;
            return {};
        }
        ++counts.added;
        return postnet;
    }
};

// The barcodes-only file, created empty; a failure notice when it cannot be.
std::optional<Notice> OpenBarcodesFile(const ListSource& source, const RunOutput& output,
                                       const RunHooks& hooks,
                                       std::optional<io::DurableFile>& file) {
    std::error_code ec;
    // An error from equivalent (such as a path that does not exist yet) returns false, so only a
    // path that resolves to the list itself is refused.
    if (std::filesystem::equivalent(output.barcodesOnlyPath, source.Path(), ec))
        return Failure(
            "The barcodes-only file cannot be the mailing list itself. Please choose another "
            "name for it.");
    if (auto problem = BarcodesOnlyTargetProblem(output.barcodesOnlyPath); !problem.empty())
        return Failure(problem);
    file.emplace(output.barcodesOnlyPath);
    Notice ignored;
    // An existing file at the target is opened only to copy its attributes onto the new file; its
    // notice is not used.
    const ScopedDescriptor existing(OpenListFile(output.barcodesOnlyPath, ignored));
    if (auto attributes = io::AttributesOf(existing.get())) file->KeepAttributes(*attributes);
    // The fault hook is set before Open so failures while opening reach it.
    file->SetFaultHook(hooks.faultHook, hooks.faultContext);
    if (!file->Open())
        return Failure(CreateFailureText(output.barcodesOnlyPath, file->OpenError()));
    return std::nullopt;
}

// The first serial number of the run: a block reserved from the shared
// sequence, or prefs line 10 as the run has it.
std::optional<std::int64_t> FirstSerial(const settings::Prefs& prefs, const RunPlan& plan,
                                        std::size_t count, const RunHooks& hooks,
                                        SerialRelease& release, std::vector<Notice>& failures) {
    // Without a reserve hook nothing is reserved and nothing needs release; the next serial comes
    // from prefs, 0 when unreadable.
    if (!hooks.reserveSerials) return prefs.GetInt(PrefLine::NextSerial).value_or(0);
    SerialReservation reservation = hooks.reserveSerials(count);
    if (!reservation.error.empty()) {
        failures.push_back(Failure(reservation.error));
        return std::nullopt;
    }
    // Armed before the size check, so a block that does not fit is still given back when this
    // returns.
    release.Arm();
    // The first number must be at least 1 and, with a 9-digit mailer ID, fit 6 digits (999,999).
    const bool fits = reservation.first >= 1 &&
                      (plan.imbSettings.mailerId.size() != 9 || reservation.first <= 999'999);
    if (!fits) {
        failures.push_back({"Sorry, the starting serial number is too large.", NoticeIcon::Warning,
                            NoticeBeep::Warning});
        return std::nullopt;
    }
    return reservation.first;
}

// What the list's pass needs to know of the run.
PassOptions PassOptionsFor(const FieldAssignment& fields, const RunOutput& output,
                           const RunPlan& plan, const RunHooks& hooks) {
    PassOptions options;
    options.intoList = !output.barcodesOnly;
    options.barcodeField = fields.barcode;
    options.serialField = fields.serial;
    options.serialsWritten = plan.serialsWritten;
    options.highestField = fields.Highest();
    options.zip5Field = fields.zip5;
    options.zip4Field = fields.zip4;
    options.zip9Field = fields.zip9;
    options.faultHook = hooks.faultHook;
    options.faultContext = hooks.faultContext;
    return options;
}

// Tells the observer of each record and of each fifth of the list reached.
class RunProgress {
  public:
    // m_none is declared before m_observer, so it already exists when the reference binds to it.
    // Stages count down from 5 to 0 as the list is worked through.
    RunProgress(RunObserver* observer, std::size_t count)
        : m_observer(observer ? *observer : m_none), m_count(count) {
        m_observer.Stage(5);
    }
    // With count 10: s = 2 gives 5*2/10 = 1, passing step 1, so Stage(4); s = 4 gives Stage(3); s
    // = 10 reaches Stage(0). A count of 0 never changes the stage.
    void Record(std::size_t s) {
        while (m_step < 6 && m_count > 0 &&
               m_step <= 5.0 * static_cast<double>(s) / static_cast<double>(m_count)) {
            ++m_step;
            m_observer.Stage(6 - m_step);
        }
        m_observer.Record(s, m_count);
    }

  private:
    RunObserver m_none;
    RunObserver& m_observer;
    std::size_t m_count;
    int m_step = 1;
};

// Where each record's barcode goes: a line of the barcodes-only file, or the
// record written back by the list's pass. Each call gives the failure's text,
// or nothing.
class RecordOutput {
  public:
    // A null file means the barcodes go into the list through the pass.
    RecordOutput(ListPass& pass, io::DurableFile* file, const RunOutput& output, FileKind kind,
                 bool serialsWritten)
        : m_pass(pass), m_file(file), m_output(output), m_kind(kind), m_serials(serialsWritten) {}

    std::string Start() {
        m_line.clear();
        // Only the barcodes-only file gets a names line, and only for kinds where FieldNameLine
        // returns true; nothing is written otherwise.
        if (m_file &&
            FieldNameLine(m_kind, {}, BarcodeDestination::BarcodesOnlyFile, {}, m_serials,
                          m_line) &&
            !m_file->Write(m_line))
            return WriteFailureText(m_output.barcodesOnlyPath);
        return {};
    }

    // A worksheet's row of field names is not written back.
    std::string Put(const PassRecord& record, bool namesRow, std::string_view barcode,
                    std::string_view serial) {
        // Here every record given gets a line, the names row and deleted records included.
        if (m_file) {
            m_line.clear();
            BarcodesOnlyLine(m_kind, record.line, AddedText{barcode, serial, m_serials}, m_line);
            return m_file->Write(m_line) ? std::string()
                                         : WriteFailureText(m_output.barcodesOnlyPath);
        }
        // The serial goes to the pass only when the run writes serials.
        if (namesRow || m_pass.Write(record, barcode, m_serials ? serial : std::string_view()))
            return {};
        return m_pass.Error();
    }

    // Puts the list written, or the barcodes-only file, in place.
    std::string Finish() {
        // The pass is committed first, also when barcodes go to the separate file, then that file.
        if (!m_pass.Commit()) return m_pass.Error();
        if (!m_file) return {};
        const io::CommitResult committed = m_file->Commit();
        return committed == io::CommitResult::Done
                   ? std::string()
                   : CommitFailureText(committed, m_output.barcodesOnlyPath);
    }

  private:
    ListPass& m_pass;
    io::DurableFile* m_file;
    const RunOutput& m_output;
    FileKind m_kind;
    bool m_serials;
    std::string m_line;
};

// The serial numbers a run gave, first to last, as written.
std::optional<SerialRange> UsedSerials(const RunPlan& plan, std::size_t records, std::int64_t first,
                                       std::int64_t last) {
    // No range when serials are not written or no record was read.
    if (!plan.serialsWritten || records == 0) return std::nullopt;
    return SerialRange{PaddedSerial(first, plan.serialPlace), PaddedSerial(last, plan.serialPlace)};
}

}  // namespace

std::string LowerCaseFileName(const std::filesystem::path& path) {
    // Only ASCII letters are lowered; other bytes stay as they are.
    std::string name = path.filename().string();
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return name;
}

std::vector<Notice> CheckRunSettings(const settings::Prefs& prefs) {
    std::vector<Notice> out;
    // Damaged prefs stop the checks at once; a POSTNET run needs nothing more.
    if (auto damaged = settings::CheckPrefsForRun(prefs); !damaged.empty()) {
        out.push_back({damaged, NoticeIcon::Error, NoticeBeep::Warning});
        return out;
    }
    if (prefs.Get(PrefLine::BarcodeKind) != "0") return out;
    if (auto message = settings::CheckImbSetup(settings::ImbSetupValuesOf(prefs));
        !message.empty()) {
        out.push_back({message, NoticeIcon::Warning, NoticeBeep::Warning});
        return out;
    }
    // An unreadable next serial line is reported with the same text as a number too large.
    if (prefs.Get(PrefLine::SerialOption) == "0" && !prefs.GetInt(PrefLine::NextSerial))
        out.push_back({"Sorry, the starting serial number is too large.", NoticeIcon::Warning,
                       NoticeBeep::Warning});
    // This check runs even when the serial check above has already added a notice, so both can be
    // returned.
    auto s = symbology::ImbSettings::FromPrefs(prefs);
    if (!symbology::ServiceTypeId(s.mailClass, s.addressCorrection, s.service, s.confirm))
        out.push_back({std::string(symbology::ImbErrorMessage(symbology::ImbError::NoServiceType)),
                       NoticeIcon::Warning, NoticeBeep::Warning});
    return out;
}

void UseSharedSerials(RunHooks& hooks, const std::filesystem::path& dataFolder,
                      settings::Prefs& prefs) {
    // The block is shared by both hooks: reserve stores it, release returns it and clears it, so a
    // second release does nothing. prefs is captured by reference and must outlive the hooks.
    auto block = std::make_shared<std::optional<settings::SerialBlock>>();
    hooks.reserveSerials = [dataFolder, &prefs, block](std::size_t count) {
        SerialReservation reservation;
        try {
            *block = settings::ReserveSerials(dataFolder, count,
                                              prefs.Get(PrefLine::MailerId).size(), prefs);
            reservation.first = (*block)->first;
        } catch (const settings::SettingsError& e) {
            reservation.error = e.what();
        }
        return reservation;
    };
    hooks.releaseSerials = [dataFolder, &prefs, block] {
        if (*block) settings::ReleaseSerials(dataFolder, **block, prefs);
        block->reset();
    };
}

RunResult RunBarcodes(ListSource& source, const FieldAssignment& fields,
                      const settings::Prefs& prefs, const RunOutput& output,
                      const RunHooks& hooks) {
    RunResult result;
    // Nothing is opened or reserved when the settings fail.
    result.failures = CheckRunSettings(prefs);
    if (!result.failures.empty()) return result;
    auto fail = [&](std::string text) {
        result.failures.push_back(Failure(std::move(text)));
        return result;
    };

    const RunPlan plan(prefs);
    const WrittenFields written{!output.barcodesOnly, plan.imb, plan.serialsWritten,
                                plan.serialPlace};
    if (auto refusal = CheckFieldWidths(source, fields, written); !refusal.empty())
        return fail(refusal);

    std::optional<io::DurableFile> barcodesFile;
    if (output.barcodesOnly) {
        // The barcodes-only file is created before the pass starts, so a refusal there leaves the
        // list untouched.
        if (auto failure = OpenBarcodesFile(source, output, hooks, barcodesFile)) {
            result.failures.push_back(*failure);
            return result;
        }
    }
    auto pass = source.StartPass(PassOptionsFor(fields, output, plan, hooks));
    if (!pass->Error().empty()) return fail(pass->Error());

    const FileKind kind = source.Kind();
    // The record count taken here is how many serial numbers are reserved.
    const std::size_t count = source.RecordCount();
    SerialRelease release(hooks);
    std::int64_t nextSerial = 0;
    if (plan.serialsWritten) {
        auto first = FirstSerial(prefs, plan, count, hooks, release, result.failures);
        if (!first) return result;
        nextSerial = *first;
    }
    const std::int64_t firstSerial = nextSerial;
    std::int64_t lastSerial = nextSerial;
    std::size_t records = 0;

    RunProgress progress(hooks.observer, count);
    RecordOutput out(*pass, barcodesFile ? &*barcodesFile : nullptr, output, kind,
                     plan.serialsWritten);
    if (auto failure = out.Start(); !failure.empty()) return fail(failure);

    const OverwriteGuard guard(source, fields, written);
    PassRecord record;
    record.fields.reserve(source.FieldCount());
    BarcodeMaker maker{plan, fields, result.counts, {}, {}, {}};
    char zipBuffer[9];
    char serialBuffer[32];
    // s is 1-based, the record's position in the list.
    for (std::size_t s = 1;; ++s) {
        if (!pass->Next(record)) break;
        // Every automatic serial number of the run was taken beforehand.
        if (plan.serialsWritten && s > count) return fail(ListChangedText(source.Path()));
        progress.Record(s);

        // Trimming the ZIP fields here comes before the guard check and the write, so both see the
        // trimmed values.
        const std::string_view zip = RecordZip(record.fields, fields, zipBuffer);
        // A worksheet's first row of field names is left alone.
        const bool namesRow = kind == FileKind::Excel && s == 1 && zip.empty();
        // Deleted records and the names row are not checked for overwritten fields.
        if (!record.deleted && !namesRow)
            if (auto refusal = guard.Check(record.fields, s); !refusal.empty())
                return fail(refusal);
        std::string_view serial;
        if (plan.imb)
            serial = RecordSerial(plan, nextSerial, record.fields, fields.serial, serialBuffer);
        // A record that gets no barcode passes an empty view, and is still written.
        const std::string_view barcode = maker.Make(record.fields, zip, serial);

        if (auto failure = out.Put(record, namesRow, barcode, serial); !failure.empty())
            return fail(failure);
        ++records;
        // Each record read takes the next number, whether or not it received a barcode.
        if (plan.serialsWritten) {
            lastSerial = nextSerial;
            nextSerial = settings::SerialAfter(nextSerial, plan.imbSettings.mailerId.size());
        }
    }
    // Next returning false may mean a read error rather than the end of the list.
    if (!pass->Error().empty()) return fail(pass->Error());

    // From here the serial numbers may be in place: a failure leaves a gap in
    // the sequence rather than risk handing them out again.
    release.Disarm();
    if (auto failure = out.Finish(); !failure.empty()) return fail(failure);
    result.completed = true;
    // The summary is made only for a run that committed.
    result.summary = Summary(source, output, result.counts, records,
                             UsedSerials(plan, records, firstSerial, lastSerial));
    return result;
}

}  // namespace zolvane::lists
