// Checks that the program's folders depend on each other one way, downward:
//   app -> actions -> scan, identify, output, viewer, dialogs -> ui -> core -> platform
// A folder may include its own headers and those of any folder below it.
// The folders of one level may include each other as long as no chain of
// such includes comes back to where it started.  Test files (a name with
// "test" or "fixture" in it) are not the program's and are not read.
// Run by CTest:
//   layer_check SRC_FOLDER
// Prints each include that breaks the order and each cycle, and exits 1;
// 0 when there is none.  A folder under SRC_FOLDER that has no place in
// the order is an error too: a new folder must be given one here.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Level 0 is the top: a folder may include only folders of its own level
// or of a higher number.
const std::map<std::string, int> folder_level = {
    {"app", 0},    {"actions", 1}, {"scan", 2}, {"identify", 2}, {"output", 2},
    {"viewer", 2}, {"dialogs", 2}, {"ui", 3},   {"core", 4},     {"platform", 5},
};

struct Include {
    std::string file;    // the including file, relative to SRC_FOLDER
    std::string header;  // as written between the quotes
};

// folder -> folder it includes -> the includes that make the edge
using Graph = std::map<std::string, std::map<std::string, std::vector<Include>>>;

bool is_test_file(const fs::path& path) {
    const std::string name = path.filename().string();
    return name.find("test") != std::string::npos || name.find("fixture") != std::string::npos;
}

std::string first_component(const std::string& path) { return path.substr(0, path.find('/')); }

// The quoted includes of one file that name a folder of the order.
std::vector<std::string> program_includes(const fs::path& file) {
    static const std::regex include_line(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<std::string> headers;
    std::ifstream in(file);
    std::string line;
    std::smatch match;
    while (std::getline(in, line)) {
        if (!std::regex_search(line, match, include_line)) continue;
        const std::string header = match[1];
        if (header.find('/') != std::string::npos && folder_level.count(first_component(header)) != 0)
            headers.push_back(header);
    }
    return headers;
}

// Reads every program file; false when a folder has no level.
bool read_graph(const fs::path& src, Graph& graph) {
    bool known = true;
    for (const fs::directory_entry& top : fs::directory_iterator(src)) {
        if (!top.is_directory()) continue;
        const std::string folder = top.path().filename().string();
        if (folder_level.count(folder) == 0) {
            std::cout << "src/" << folder << "/ has no place in the order of folders (scripts/layer_check.cpp)\n";
            known = false;
            continue;
        }
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(top.path())) {
            const fs::path& path = entry.path();
            if (!entry.is_regular_file() || is_test_file(path)) continue;
            if (path.extension() != ".h" && path.extension() != ".cpp") continue;
            const std::string file = fs::relative(path, src).generic_string();
            for (const std::string& header : program_includes(path)) {
                const std::string target = first_component(header);
                if (target != folder) graph[folder][target].push_back({file, header});
            }
        }
    }
    return known;
}

int report_upward(const Graph& graph) {
    int broken = 0;
    for (const auto& [folder, targets] : graph) {
        for (const auto& [target, includes] : targets) {
            if (folder_level.at(target) >= folder_level.at(folder)) continue;
            for (const Include& include : includes) {
                std::cout << "src/" << include.file << " includes " << include.header << ": " << target
                          << "/ is above " << folder << "/\n";
                ++broken;
            }
        }
    }
    return broken;
}

// Depth first along the includes within one level; a folder met again while
// it is still on the path closes a cycle.
void find_cycles(const Graph& graph, const std::string& folder, std::vector<std::string>& path,
                 std::set<std::string>& done, std::vector<std::vector<std::string>>& cycles) {
    path.push_back(folder);
    const auto targets = graph.find(folder);
    if (targets != graph.end()) {
        for (const auto& [target, includes] : targets->second) {
            if (folder_level.at(target) != folder_level.at(folder) || done.count(target) != 0) continue;
            const auto on_path = std::find(path.begin(), path.end(), target);
            if (on_path != path.end()) {
                cycles.emplace_back(on_path, path.end());
                continue;
            }
            find_cycles(graph, target, path, done, cycles);
        }
    }
    path.pop_back();
    done.insert(folder);
}

int report_cycles(const Graph& graph) {
    std::vector<std::vector<std::string>> cycles;
    std::set<std::string> done;
    for (const auto& [folder, level] : folder_level) {
        std::vector<std::string> path;
        if (done.count(folder) == 0) find_cycles(graph, folder, path, done, cycles);
    }
    for (const std::vector<std::string>& cycle : cycles) {
        std::cout << "the includes go round:";
        for (size_t i = 0; i < cycle.size(); ++i) {
            const std::string& from = cycle[i];
            const std::string& to = cycle[(i + 1) % cycle.size()];
            const Include& include = graph.at(from).at(to).front();
            std::cout << "\n  " << from << "/ -> " << to << "/ (src/" << include.file << " includes "
                      << include.header << ")";
        }
        std::cout << "\n";
    }
    return static_cast<int>(cycles.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || !fs::is_directory(argv[1])) {
        std::cerr << "usage: layer_check SRC_FOLDER\n";
        return 2;
    }
    Graph graph;
    const bool known = read_graph(argv[1], graph);
    const int broken = report_upward(graph) + report_cycles(graph);
    if (!known || broken > 0) return 1;
    std::cout << "The program's folders include one way, downward.\n";
    return 0;
}
