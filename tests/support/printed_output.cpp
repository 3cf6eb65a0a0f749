#include "support/printed_output.h"

#include <cstdio>
#include <sstream>

#include "support/run_cli.h"

namespace zolvane::testing {

namespace fs = std::filesystem;

namespace {

fs::path Beside(const fs::path& file, int dpi) {
    return file.parent_path() / (file.stem().string() + "-" + std::to_string(dpi));
}

}  // namespace

ReadBack ReadPrinted(const fs::path& image, int dpi) {
    const CliRun run = RunCli({"read", "--measure", "--dpi", std::to_string(dpi), image.string()},
                              image.parent_path());
    ReadBack back;
    back.status = run.status;
    back.output = run.out + run.err;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        if (back.barcode.empty() && !line.empty() && line[0] != ' ') back.barcode = line;
        if (line == "  dimensions: all within the USPS ranges") back.allInRange = true;
    }
    return back;
}

std::string ShellQuoted(const fs::path& path) {
    std::string quoted = "'";
    for (char c : path.string()) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string ShellOutput(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

fs::path RasterisePdf(const fs::path& pdf, int dpi) {
    const fs::path stem = Beside(pdf, dpi);
    ShellOutput("pdftoppm -r " + std::to_string(dpi) + " -gray -png -singlefile " +
                ShellQuoted(pdf) + " " + ShellQuoted(stem) + " 2>&1");
    const fs::path png = stem.string() + ".png";
    return fs::exists(png) ? png : fs::path();
}

fs::path RasteriseSvg(const fs::path& svg, int dpi) {
    const fs::path png = Beside(svg, dpi).string() + ".png";
    ShellOutput("rsvg-convert -d " + std::to_string(dpi) + " -p " + std::to_string(dpi) +
                " -b white -o " + ShellQuoted(png) + " " + ShellQuoted(svg) + " 2>&1");
    return fs::exists(png) ? png : fs::path();
}

}  // namespace zolvane::testing
