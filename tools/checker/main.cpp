// The content checker on its own: checks every chapter's scene, play panel and layouts against
// the rules the game code relies on (see tools/checker/README.md), one line per broken rule.
//
//   trapline_check_content [--content DIR] [CHAPTER...]    CHAPTER 1..4, default all
//   trapline_check_content --rules                          prints the rule table
//
// Exit 0: every rule holds; 1: a rule is broken; 2: bad arguments.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "engine/data/Files.h"
#include "engine/data/Log.h"
#include "game/GameTypes.h"
#include "tools/checker/ContentCheck.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    fs::path content;
    std::vector<int> chapters;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--rules") {
            for (const auto& r : check::Rules()) std::cout << r.name << " (" << r.chapters << "): " << r.checks << "\n";
            return 0;
        } else if (a == "--content" && i + 1 < argc) {
            content = argv[++i];
        } else if (a.size() == 1 && a[0] >= '1' && a[0] <= '4') {
            chapters.push_back(a[0] - '0');
        } else {
            std::cerr << "trapline_check_content: bad argument \"" << a << "\"\n"
                      << "usage: trapline_check_content [--content DIR] [CHAPTER...] | --rules\n";
            return 2;
        }
    }
    if (chapters.empty()) chapters = {1, 2, 3, 4};
    if (content.empty()) content = engine::Resources::FindDefaultRoot(fs::path(argv[0]).parent_path());
    std::error_code ec;
    fs::path data = fs::temp_directory_path() / ("trapline-check-" + std::to_string(::getpid()));
    game::RegisterGameTypes();
    int broken = 0;
    for (const auto& f : check::CheckResultPanels(content, data)) {
        std::cout << f.Text() << "\n";
        ++broken;
    }
    for (int n : chapters) {
        for (const auto& f : check::CheckChapter(content, data, n)) {
            std::cout << f.Text() << "\n";
            ++broken;
        }
    }
    fs::remove_all(data, ec);
    std::cout << (broken ? std::to_string(broken) + " broken rule(s)\n" : std::string("every rule holds\n"));
    return broken ? 1 : 0;
}
