#include "support/workbook_tools.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "support/printed_output.h"

namespace zolvane::testing {

std::string WorkbookTool(const std::string& arguments) {
    // What the tools say on standard error (warnings) is shown only when
    // they fail.
    const std::string errors = ::testing::TempDir() + "workbook_tool_errors.txt";
    const std::string command = "/usr/bin/python3 " + ShellQuoted(ZOLVANE_WORKBOOK_TOOL) + " " +
                                arguments + " 2>" + ShellQuoted(errors);
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return out;
    }
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    const int status = ::pclose(pipe);
    if (status != 0) {
        std::ifstream in(errors);
        std::stringstream said;
        said << in.rdbuf();
        ADD_FAILURE() << command << "\n" << out << said.str();
    }
    return out;
}

void MakeWorkbook(const std::string& layout, const std::filesystem::path& out) {
    WorkbookTool("make " + ShellQuoted(layout) + " " + ShellQuoted(out.string()));
    ASSERT_TRUE(std::filesystem::exists(out)) << out;
}

CellMap ReadCells(const std::string& reader, const std::filesystem::path& file) {
    std::istringstream lines(WorkbookTool("read-" + reader + " " + ShellQuoted(file.string())));
    CellMap cells;
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string sheet, row, column, value;
        std::getline(fields, sheet, '\t');
        std::getline(fields, row, '\t');
        std::getline(fields, column, '\t');
        if (!std::getline(fields, value)) continue;
        cells[{sheet, std::stoi(row), std::stoi(column)}] = value;
    }
    return cells;
}

std::map<std::string, std::string> PackageParts(const std::filesystem::path& file) {
    std::istringstream lines(WorkbookTool("parts " + ShellQuoted(file.string())));
    std::map<std::string, std::string> parts;
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t tab = line.find('\t');
        parts[line.substr(0, tab)] = tab == std::string::npos ? "" : line.substr(tab + 1);
    }
    return parts;
}

std::string CheckBiffPositions(const std::filesystem::path& file) {
    std::string out = WorkbookTool("check-biff " + ShellQuoted(file.string()));
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

std::string FileTestName(std::string name) {
    for (char& c : name)
        if (c == '.') c = '_';
    return name;
}

std::filesystem::path CopyExcelFixture(const std::string& name, const std::filesystem::path& dir) {
    const std::filesystem::path from =
        std::filesystem::path(ZOLVANE_SHARED_FIXTURES) / "excel" / name;
    const std::filesystem::path to = dir / name;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(to, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    return to;
}

}  // namespace zolvane::testing
