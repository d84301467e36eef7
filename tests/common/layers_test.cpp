// The include directions of the layer table: platform and common at the
// bottom, then store, then the subsystem folders, then render, then ui and
// cli, then the program's entry (main.cpp, commands.cpp). A folder includes
// only its own layer and those below; cli never includes window code; Qt is
// included only by ui, render, cli (for the PDF writer of render) and the entry.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::map<std::string, int> kLayer = {
    {"platform", 0}, {"common", 1},  {"store", 2},     {"app", 3},    {"archive", 3},
    {"invoice", 3},  {"customers", 3}, {"params", 3}, {"print", 3},  {"einvoice", 3},
    {"render", 4},   {"ui", 5},      {"cli", 5},       {"", 6}, // the entry files at the top of src/
};

// vardo-cli runs without windows and links none of their code: neither the Qt
// front end nor the commands that run the frame and the invoice-file windows.
bool windowCode(const std::string& folder) {
    return folder == "ui" || folder == "app" || folder == "archive";
}

bool mayUseQt(const std::string& folder) {
    return folder == "ui" || folder == "render" || folder == "cli" || folder.empty();
}

TEST(Layers, IncludesPointDownTheLayerTable) {
    const fs::path src = fs::path(VARDO_SOURCE_DIR) / "src";
    const std::regex ours(R"(^\s*#\s*include\s+"([a-z_]+)/)");
    const std::regex qt(R"(^\s*#\s*include\s+<Q)");
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        const fs::path relative = fs::relative(entry.path(), src);
        const std::string folder =
            relative.has_parent_path() ? relative.begin()->string() : std::string();
        ASSERT_TRUE(kLayer.count(folder)) << "a folder the layer table does not know: " << folder;
        ++files;
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            const std::string where = relative.string() + ":" + std::to_string(number);
            std::smatch m;
            if (std::regex_search(line, m, ours)) {
                const std::string target = m[1];
                if (!kLayer.count(target)) continue; // a header of the top folder, as "commands.h"
                EXPECT_LE(kLayer.at(target), kLayer.at(folder)) << where << " includes " << target;
                EXPECT_FALSE(folder == "cli" && windowCode(target)) << where << " includes " << target;
            }
            if (std::regex_search(line, qt)) {
                EXPECT_TRUE(mayUseQt(folder)) << where << ": Qt";
            }
        }
    }
    EXPECT_GT(files, 50);
}

} // namespace
