// The layer check on tiny trees compiled by the real compiler: every way of
// including app from core is refused, a clean tree passes, and neither a
// target the build has no record of nor a folder of no target gets by.
// Each tree is read from the compiler's depfiles, as a Make build leaves
// them, and, where this build has Ninja, once more from Ninja's records.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

struct File {
    std::string path;  // under src/
    std::string text;
};

struct Case {
    std::string name;
    std::vector<File> files;  // besides the common ones
    bool built;               // false: core's files are not compiled
    int exit_code;
    std::string message;  // in what the check prints
};

// Three layers, app over core over platform; each case adds core's files.
// clang-format off
const std::vector<File> common = {
    {"app/driver.h", "#pragma once\ninline int driver() { return 1; }\n"},
    {"app/key_loop.h", "#pragma once\ninline int key_loop() { return 2; }\n"},
    {"app/driver.cpp", "#include \"app/driver.h\"\n#include \"app/key_loop.h\"\nint run() { return driver() + key_loop(); }\n"},
    {"platform/x.h", "#pragma once\ninline int platform_x() { return 3; }\n"},
    {"platform/x.cpp", "#include \"platform/x.h\"\nint use_x() { return platform_x(); }\n"},
};
// clang-format on
const std::string layers =
    "core_lib src/core : src/platform\n"
    "app_lib src/app : src/core src/platform\n"
    "platform_lib src/platform :\n";

const File clean_header = {
    "core/state.h",
    "#pragma once\n#include <cstddef>\n#include \"platform/x.h\"\ninline int state() { return platform_x(); }\n"};
const File clean_source = {"core/state.cpp", "#include \"core/state.h\"\nint read_state() { return state(); }\n"};
const File clean_source_2 = {"core/reset.cpp", "#include \"core/state.h\"\nint reset_state() { return state(); }\n"};
const std::string up_to_driver = "core_lib (src/core) depends on src/app/driver.h, which is not below it";

// clang-format off
const std::vector<Case> cases = {
    {"a clean tree", {clean_header, clean_source, clean_source_2}, true, 0, "3 targets, 9 files of the source tree"},
    {"a path through core", {{"core/panel.cpp", "#include \"core/../app/driver.h\"\nint p() { return driver(); }\n"}}, true, 1, up_to_driver},
    {"angle brackets", {{"core/panel.cpp", "#include <app/driver.h>\nint p() { return driver(); }\n"}}, true, 1, up_to_driver},
    {"a path from the file's folder", {{"core/panel.cpp", "#include \"../app/key_loop.h\"\nint p() { return key_loop(); }\n"}}, true, 1,
     "core_lib (src/core) depends on src/app/key_loop.h, which is not below it"},
    {"a macro", {{"core/panel.cpp", "#define H \"app/driver.h\"\n#include H\nint p() { return driver(); }\n"}}, true, 1, up_to_driver},
    {"a file named like a test", {{"core/latest_panel.cpp", "#include \"app/driver.h\"\nint p() { return driver(); }\n"}}, true, 1, up_to_driver},
    {"a .hpp header",
     {{"core/panel.hpp", "#pragma once\n#include \"app/driver.h\"\n"}, {"core/panel.cpp", "#include \"core/panel.hpp\"\nint p() { return driver(); }\n"}},
     true, 1, up_to_driver},
    {"a folder whose name starts as an allowed one's",
     {{"platformx/y.h", "#pragma once\n"}, {"core/panel.cpp", "#include \"platformx/y.h\"\n"}}, true, 1,
     "core_lib (src/core) depends on src/platformx/y.h, which is not below it"},
    {"a target not built", {clean_header, clean_source}, false, 1, "core_lib has no file of the source tree among the dependencies recorded"},
    {"a folder of no target", {clean_header, clean_source, {"gadgets/gadget.h", "#pragma once\n"}}, true, 1,
     "src/gadgets/ has no place in the order"},
};
// clang-format on

struct Scratch {
    fs::path path = make_scratch_dir("koz-layers");
    ~Scratch() { fs::remove_all(path); }
};

void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// src/<folder>/<name>.cpp is built into <folder>_lib, app's as a target
// made in a subdirectory of the build, as CMake lays out app/CMakeFiles/.
struct Object {
    fs::path folder;  // where it is made, from the build folder
    fs::path path;    // from there
};
Object object_of(const std::string& source) {
    const std::string folder = fs::path(source).begin()->string();
    return {folder == "app" ? "app" : "",
            "CMakeFiles/" + folder + "_lib.dir/" + fs::path(source).filename().string() + ".o"};
}

std::vector<std::string> sources(const Case& c) {
    std::vector<std::string> found;
    for (const std::vector<File>* files : {&common, &c.files})
        for (const File& file : *files)
            if (file.path.ends_with(".cpp") && (c.built || !file.path.starts_with("core/"))) found.push_back(file.path);
    return found;
}

// As Make has it: each compile leaves its depfile beside its object, in the
// folder its target is made in; the paths absolute, app's relative to it.
void build_with_depfiles(const fs::path& root, const Case& c) {
    for (const std::string& source : sources(c)) {
        const Object object = object_of(source);
        const fs::path folder = root / "build" / object.folder;
        const fs::path src = object.folder.empty() ? root / "src" : fs::relative(root / "src", folder);
        fs::create_directories(folder / object.path.parent_path());
        ProcessOptions options;
        options.cwd = folder.string();
        const ProcessResult compiled =
            run_process({KOZ_CXX, "-MD", "-MF", object.path.string() + ".d", "-I", src.string(), "-c", "-o",
                         object.path.string(), (src / source).string()},
                        options);
        ASSERT_EQ(compiled.exit_code, 0) << compiled.err;
    }
}

// As Ninja has it: it keeps the dependencies itself, paths from the build folder.
void build_with_ninja(const fs::path& root, const Case& c) {
    std::string rules = std::string("rule cxx\n  command = ") + KOZ_CXX +
                        " -MD -MF $out.d -I ../src -c -o $out $in\n  depfile = $out.d\n  deps = gcc\n";
    for (const std::string& source : sources(c)) {
        const Object object = object_of(source);
        rules += "build " + (object.folder / object.path).string() + ": cxx ../src/" + source + "\n";
    }
    write(root / "build/build.ninja", rules);
    const ProcessResult built = run_process({KOZ_NINJA, "-C", (root / "build").string()});
    ASSERT_EQ(built.exit_code, 0) << built.out << built.err;
}

TEST(LayerCheck, RefusesEveryIncludeThatGoesUp) {
    std::vector<bool> from_ninja = {false};
    if (!std::string(KOZ_NINJA).empty()) from_ninja.push_back(true);
    for (const Case& c : cases) {
        for (const bool ninja : from_ninja) {
            SCOPED_TRACE(c.name + (ninja ? ", read from Ninja" : ", read from depfiles"));
            const Scratch scratch;
            for (const std::vector<File>* files : {&common, &c.files})
                for (const File& file : *files) write(scratch.path / "src" / file.path, file.text);
            write(scratch.path / "build/layers.txt", layers);
            if (ninja) build_with_ninja(scratch.path, c);
            else build_with_depfiles(scratch.path, c);
            if (HasFatalFailure()) return;

            const ProcessResult checked =
                run_process({KOZ_LAYER_CHECK, "--ninja", KOZ_NINJA, scratch.path.string(),
                             (scratch.path / "build").string(), (scratch.path / "build/layers.txt").string()});
            EXPECT_EQ(checked.exit_code, c.exit_code) << checked.out << checked.err;
            EXPECT_NE(checked.out.find(c.message), std::string::npos) << checked.out << checked.err;
        }
    }
}

}  // namespace
