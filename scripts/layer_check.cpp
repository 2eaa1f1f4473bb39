// Checks that each target includes only its own folders and the folders
// below it, as the compiler saw them: the dependencies it recorded while
// building, so every spelling of an include counts (<...>, "../x.h",
// "core/../app/x.h", a macro, any file name or extension).
//   layer_check [--ninja PROGRAM] SOURCE_ROOT BUILD_FOLDER LAYERS_FILE
// LAYERS_FILE (CMake's koz_layer writes it) has one line per target:
//   <target> <own folder>... : <allowed folder>...
// with folders relative to SOURCE_ROOT.  The dependencies are Ninja's
// (`ninja -t deps`) when BUILD_FOLDER has a build.ninja, else the
// compiler's depfiles (*.o.d) under BUILD_FOLDER.  Run by CTest after the
// build; prints each breach and exits 1, 0 when there is none.  A target
// with no file of the source tree recorded, and a folder under src/ that
// belongs to no target, are breaches too: the check must not pass on what
// it did not read.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Layer {
    std::string target;
    std::vector<fs::path> own;      // relative to the source root
    std::vector<fs::path> allowed;  // likewise
};

// target -> every file its objects were compiled from, absolute and normal
using Deps = std::map<std::string, std::set<fs::path>>;

// Lexically normal, without a trailing separator, so that paths compare
// component by component.
fs::path normal(const fs::path& path) {
    fs::path result = path.lexically_normal();
    if (result.has_relative_path() && result.filename().empty()) result = result.parent_path();
    return result;
}

// By components: src/ui holds src/ui/x.h, not src/uix/x.h.
bool inside(const fs::path& path, const fs::path& folder) {
    auto p = path.begin();
    for (const fs::path& part : folder) {
        if (p == path.end() || *p != part) return false;
        ++p;
    }
    return true;
}

std::vector<Layer> read_layers(const fs::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    std::vector<Layer> layers;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::istringstream words(line);
        Layer layer;
        if (!(words >> layer.target) || layer.target[0] == '#') continue;
        bool colon = false;
        for (std::string word; words >> word;) {
            if (word == ":" && !colon) colon = true;
            else (colon ? layer.allowed : layer.own).push_back(normal(word));
        }
        if (!colon || layer.own.empty())
            throw std::runtime_error(file.string() + ":" + std::to_string(number) +
                                     ": not <target> <own folder>... : <allowed folder>...");
        layers.push_back(layer);
    }
    return layers;
}

// CMake puts a target's objects under <folder>/CMakeFiles/<target>.dir/;
// the target's name, or "" for a file of no target.
std::string target_of(const fs::path& object, fs::path* folder = nullptr) {
    fs::path before, path;
    for (const fs::path& part : object) {
        const std::string name = part.string();
        if (before == "CMakeFiles" && name.size() > 4 && name.ends_with(".dir")) {
            if (folder != nullptr) *folder = path.parent_path();
            return name.substr(0, name.size() - 4);
        }
        before = part;
        path /= part;
    }
    return "";
}

// `ninja -t deps`: an output's line, then its dependencies indented.  Ninja
// runs every compile in the build folder, which relative paths start from.
void read_ninja_listing(std::istream& in, const fs::path& build, Deps& deps) {
    std::set<fs::path>* files = nullptr;
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        if (line[0] != ' ') {
            const std::string target = target_of(line.substr(0, line.rfind(": #deps")));
            files = target.empty() ? nullptr : &deps[target];
        } else if (files != nullptr) {
            files->insert(normal(build / line.substr(line.find_first_not_of(' '))));
        }
    }
}

std::string quoted(const std::string& word) {
    std::string result = "'";
    for (char c : word) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

void read_ninja_deps(const std::string& ninja, const fs::path& build, Deps& deps) {
    const std::string command = quoted(ninja) + " -C " + quoted(build.string()) + " -t deps";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
    std::string listing;
    char buffer[65536];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) listing.append(buffer, n);
    if (pclose(pipe) != 0) throw std::runtime_error(command + " failed");
    std::istringstream in(listing);
    read_ninja_listing(in, build, deps);
}

// The prerequisites of a make rule as gcc writes it: "obj.o: a.h b.h \",
// a space in a name as "\ ", a '$' as "$$", a '#' as "\#".
std::vector<std::string> depfile_paths(const std::string& text) {
    std::vector<std::string> paths;
    std::string word;
    bool before_colon = true;  // the rule's own target, not a dependency
    const auto end_word = [&] {
        if (!word.empty() && !before_colon) paths.push_back(word);
        word.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (c == '\\' && next == '\n') {
            end_word();
            ++i;
        } else if (c == '\\' && (next == ' ' || next == '#')) {
            word += next;
            ++i;
        } else if (c == '$' && next == '$') {
            word += '$';
            ++i;
        } else if (c == ':' && before_colon && (next == ' ' || next == '\n' || next == '\0')) {
            word.clear();
            before_colon = false;
        } else if (c == '\n') {
            end_word();
            before_colon = true;
        } else if (c == ' ' || c == '\t') {
            end_word();
        } else {
            word += c;
        }
    }
    end_word();
    return paths;
}

// Make runs a target's compiles in the build folder of the directory that
// made it: the folder holding the object's CMakeFiles/.
void read_depfiles(const fs::path& build, Deps& deps) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(build)) {
        const fs::path& file = entry.path();
        if (!entry.is_regular_file() || !file.filename().string().ends_with(".o.d")) continue;
        fs::path folder;
        const std::string target = target_of(file.lexically_relative(build), &folder);
        if (target.empty()) continue;
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        for (const std::string& path : depfile_paths(text.str())) deps[target].insert(normal(build / folder / path));
    }
}

bool is_source(const fs::path& file) {
    static const std::set<std::string> extensions = {".c",   ".cc",  ".cpp", ".cxx", ".h",  ".hh",
                                                     ".hpp", ".hxx", ".inc", ".ipp", ".tcc"};
    return extensions.count(file.extension().string()) != 0;
}

std::string joined(const std::vector<fs::path>& folders) {
    std::string text;
    for (const fs::path& folder : folders) text += (text.empty() ? "" : " ") + folder.string();
    return text;
}

// Prints each breach; returns how many there were and counts the files checked.
int check(const fs::path& root, const fs::path& build, const std::vector<Layer>& layers, const Deps& deps,
          size_t& checked) {
    int breaches = 0;
    if (layers.empty()) {
        std::cout << "the layers file names no target\n";
        ++breaches;
    }
    for (const Layer& layer : layers) {
        static const std::set<fs::path> none;
        const auto found = deps.find(layer.target);
        size_t own_checked = 0;
        for (const fs::path& file : found == deps.end() ? none : found->second) {
            // System headers and what the build generates have no layer.
            if (!inside(file, root) || inside(file, build)) continue;
            ++own_checked;
            const fs::path relative = file.lexically_relative(root);
            bool below = false;
            for (const auto* folders : {&layer.own, &layer.allowed})
                for (const fs::path& folder : *folders) below = below || inside(relative, folder);
            if (below) continue;
            std::cout << layer.target << " (" << joined(layer.own) << ") depends on " << relative.string()
                      << ", which is not below it\n";
            ++breaches;
        }
        // Its own sources at least are files of the source tree.
        if (own_checked == 0) {
            std::cout << layer.target << " has no file of the source tree among the dependencies recorded in "
                      << build.string() << ": is it built, and is this its build folder?\n";
            ++breaches;
        }
        checked += own_checked;
    }
    // A folder of sources that no target owns would go unchecked.
    std::set<fs::path> unplaced;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / "src")) {
        if (!entry.is_regular_file() || !is_source(entry.path())) continue;
        const fs::path relative = entry.path().lexically_relative(root);
        bool placed = false;
        for (const Layer& layer : layers)
            for (const fs::path& folder : layer.own) placed = placed || inside(relative, folder);
        if (!placed) unplaced.insert(relative.parent_path());
    }
    for (const fs::path& folder : unplaced) {
        std::cout << folder.string() << "/ has no place in the order: give it to a target with koz_layer\n";
        ++breaches;
    }
    return breaches;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string ninja = "ninja";
    if (args.size() >= 2 && args[0] == "--ninja") {
        ninja = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() != 3) {
        std::cerr << "usage: layer_check [--ninja PROGRAM] SOURCE_ROOT BUILD_FOLDER LAYERS_FILE\n";
        return 2;
    }
    try {
        const fs::path root = normal(fs::absolute(args[0]));
        const fs::path build = normal(fs::absolute(args[1]));
        const std::vector<Layer> layers = read_layers(args[2]);
        Deps deps;
        if (fs::exists(build / "build.ninja")) read_ninja_deps(ninja, build, deps);
        else read_depfiles(build, deps);
        size_t checked = 0;
        if (check(root, build, layers, deps, checked) > 0) return 1;
        std::cout << layers.size() << " targets, " << checked
                  << " files of the source tree: each target includes only its own folders and those below it.\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "layer_check: " << e.what() << "\n";
        return 2;
    }
}
