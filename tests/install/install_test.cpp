// KOZ installed as other tools are: cmake --install into a scratch prefix,
// and the Debian package cpack makes, installed by dpkg into a scratch root
// and removed again, and checked by lintian; either way the same files (the
// package's as Debian wants them), and the installed koz runs.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/host_file.h"
#include "support/process.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Names of what the tests step in through: the unit tests' harness, the
// end-to-end tests' holds and disk figures, and the platform's parts only
// they call.  The installed program carries none of them.
const char* const test_hook_names[] = {"headless_",         "HeadlessExit", "KOZ_TEST_",    "hold_clocks",
                                       "give_disk_figures", "fire_ticks",   "keyboard_push"};

// The names of that list a binary holds, its debugging information aside
// (it names functions the linker left out).
std::set<std::string> hook_names_in(const fs::path& binary) {
    const fs::path copy = make_scratch_dir("koz-hooks") / "koz";
    const ProcessResult stripped = run_process({"objcopy", "--strip-debug", binary.string(), copy.string()});
    EXPECT_EQ(stripped.exit_code, 0) << stripped.err;
    const std::string bytes = read_host_file(copy);
    fs::remove_all(copy.parent_path());
    std::set<std::string> found;
    for (const char* name : test_hook_names) {
        if (bytes.find(name) != std::string::npos) found.insert(name);
    }
    return found;
}

// The name reaches the shell as $0 and not as part of the script, so a path with blanks in it is
// looked up whole.
bool have(const std::string& tool) { return run_process({"sh", "-c", "command -v \"$0\"", tool}).exit_code == 0; }

// What an install holds, relative to its prefix: every file, and where its
// manual page is (gzipped in the Debian package, as Debian wants).
struct Layout {
    std::set<std::string> files;
    std::string manual;
    bool manual_gzipped = false;
};
const Layout prefix_layout{
    {"bin/koz", "share/bash-completion/completions/koz", "share/doc/koz/README.md", "share/man/man1/koz.1"},
    "share/man/man1/koz.1"};
const Layout package_layout{{"bin/koz", "share/bash-completion/completions/koz", "share/doc/koz/README.md",
                             "share/doc/koz/changelog.gz", "share/doc/koz/copyright", "share/man/man1/koz.1.gz"},
                            "share/man/man1/koz.1.gz",
                            true};

std::string gunzipped(const fs::path& file) {
    const ProcessResult unzip = run_process({"gzip", "-dc", file.string()});
    EXPECT_EQ(unzip.exit_code, 0) << file << ": " << unzip.err;
    return unzip.out;
}

// The names of the shared libraries a binary needs (readelf's NEEDED), and
// whether it still holds a symbol table (it is not stripped).
struct LinkedAs {
    std::set<std::string> needed;
    bool symbols = false;
};
LinkedAs linked_as(const fs::path& binary) {
    LinkedAs linked;
    const ProcessResult dynamic = run_process({"readelf", "--dynamic", binary.string()});
    EXPECT_EQ(dynamic.exit_code, 0) << dynamic.err;
    std::istringstream lines(dynamic.out);
    for (std::string line; std::getline(lines, line);) {
        const size_t open = line.find("Shared library: [");
        if (open != std::string::npos) linked.needed.insert(line.substr(open + 17, line.find(']', open) - open - 17));
    }
    const ProcessResult sections = run_process({"readelf", "--section-headers", binary.string()});
    EXPECT_EQ(sections.exit_code, 0) << sections.err;
    linked.symbols = sections.out.find(" .symtab ") != std::string::npos;
    return linked;
}

class Install : public ::testing::Test {
protected:
    void SetUp() override { scratch_ = make_scratch_dir("koz-install"); }
    void TearDown() override { fs::remove_all(scratch_); }

    // Every file under root, as paths relative to it.
    static std::set<std::string> files_under(const fs::path& root) {
        std::set<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            // Directories are left out, so an empty one does not show up in the set.
            if (!entry.is_directory()) files.insert(entry.path().lexically_relative(root).string());
        }
        return files;
    }

    // What an install under `prefix` holds, and that its koz runs.
    static void check_installed(const fs::path& prefix, const Layout& layout) {
        EXPECT_EQ(files_under(prefix), layout.files);
        const fs::path source = KOZ_SOURCE_DIR;
        const fs::path manual = prefix / layout.manual;
        EXPECT_EQ(layout.manual_gzipped ? gunzipped(manual) : read_host_file(manual),
                  read_host_file(source / "doc/koz.1"));
        EXPECT_EQ(read_host_file(prefix / "share/doc/koz/README.md"), read_host_file(source / "README.md"));
        EXPECT_EQ(read_host_file(prefix / "share/bash-completion/completions/koz"),
                  read_host_file(source / "doc/koz.bash"));
        const ProcessResult version = run_process({(prefix / "bin/koz").string(), "--version"});
        EXPECT_EQ(version.exit_code, 0) << version.err;
        EXPECT_EQ(version.out, "KOZ 2.61\n");
        struct stat st {};
        ASSERT_EQ(stat((prefix / "bin/koz").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0111, 0111u) << "executable by all";
        EXPECT_EQ(hook_names_in(prefix / "bin/koz"), std::set<std::string>{}) << "test hooks in the installed koz";
    }

    // The Debian package cpack makes of this build.
    fs::path make_package() {
        const ProcessResult pack =
            run_process({KOZ_CPACK, "-G", "DEB", "--config", std::string(KOZ_BUILD_DIR) + "/CPackConfig.cmake", "-B",
                         (scratch_ / "out").string()});
        EXPECT_EQ(pack.exit_code, 0) << pack.out << pack.err;
        fs::path deb;
        for (const auto& entry : fs::directory_iterator(scratch_ / "out")) {
            if (entry.path().extension() == ".deb") deb = entry.path();
        }
        EXPECT_FALSE(deb.empty()) << pack.out;
        return deb;
    }

    fs::path scratch_;
};

// The search can find them: the end-to-end tests' build holds its own.
TEST(TestHooks, TheEndToEndTestsBuildHoldsItsHooksAndTheInstalledOneNone) {
    EXPECT_EQ(hook_names_in(KOZ_TESTING_BINARY).count("KOZ_TEST_"), 1u);
    EXPECT_EQ(hook_names_in(KOZ_BINARY), std::set<std::string>{});
}

TEST_F(Install, IntoAPrefix) {
    const fs::path prefix = scratch_ / "prefix";
    const ProcessResult install = run_process({KOZ_CMAKE, "--install", KOZ_BUILD_DIR, "--prefix", prefix.string()});
    ASSERT_EQ(install.exit_code, 0) << install.out << install.err;
    check_installed(prefix, prefix_layout);
}

// A root of its own for dpkg: its database empty, nothing installed.
fs::path dpkg_root(const fs::path& root) {
    fs::create_directories(root / "var/lib/dpkg/info");
    fs::create_directories(root / "var/lib/dpkg/updates");
    std::ofstream(root / "var/lib/dpkg/status");
    return root;
}

ProcessResult dpkg_in(const fs::path& root, std::vector<std::string> args) {
    args.insert(args.begin(), {"dpkg", "--root=" + root.string(), "--force-not-root"});
    return run_process(args);
}

// The package's fields, its files and their koz as Debian has them (the
// shared ncursesw, named in Depends:; stripped; a changelog and a copyright
// file; the manual page gzipped).  Installed by dpkg into a root of its own
// (by root; others unpack it), man koz and koz --help work there, and its
// removal leaves nothing behind.
TEST_F(Install, AsADebianPackage) {
    if (!have(KOZ_CPACK) || !have("dpkg-deb")) GTEST_SKIP() << "cpack or dpkg-deb is not installed";
    const fs::path deb = make_package();
    ASSERT_FALSE(deb.empty());

    const ProcessResult fields =
        run_process({"dpkg-deb", "--field", deb.string(), "Package", "Version", "Depends", "Maintainer"});
    ASSERT_EQ(fields.exit_code, 0) << fields.err;
    EXPECT_NE(fields.out.find("Package: koz\n"), std::string::npos) << fields.out;
    EXPECT_NE(fields.out.find("Version: 2.61\n"), std::string::npos) << fields.out;
    EXPECT_NE(fields.out.find("Maintainer: " KOZ_MAINTAINER "\n"), std::string::npos)
        << "the build's option: " << fields.out;
    for (const char* library : {"libc6", "libncursesw6", "libtinfo6"}) {
        EXPECT_NE(fields.out.find(library), std::string::npos) << "Depends: lacks " << library << ": " << fields.out;
    }
    const ProcessResult description = run_process({"dpkg-deb", "--field", deb.string(), "Description"});
    EXPECT_GT(std::count(description.out.begin(), description.out.end(), '\n'), 3)
        << "no extended description: " << description.out;

    const bool as_root = geteuid() == 0;
    const fs::path root = dpkg_root(scratch_ / "root");
    if (as_root) {
        const ProcessResult install = dpkg_in(root, {"--force-depends", "--install", deb.string()});
        ASSERT_EQ(install.exit_code, 0) << install.out << install.err;
    } else {
        std::cout << "Not root: the package is unpacked, not installed and removed by dpkg.\n";
        const ProcessResult unpack = run_process({"dpkg-deb", "-x", deb.string(), root.string()});
        ASSERT_EQ(unpack.exit_code, 0) << unpack.err;
    }
    check_installed(root / "usr", package_layout);
    const LinkedAs linked = linked_as(root / "usr/bin/koz");
    EXPECT_EQ(linked.needed.count("libncursesw.so.6"), 1u) << "ncursesw linked in, not the shared library";
    EXPECT_FALSE(linked.symbols) << "not stripped";
    const std::string changelog = gunzipped(root / "usr/share/doc/koz/changelog.gz");
    EXPECT_EQ(changelog.substr(0, changelog.find(';')), "koz (2.61) unstable") << "no entry for this version";
    EXPECT_NE(read_host_file(root / "usr/share/doc/koz/copyright").find("Copyright"), std::string::npos);

    if (have("man")) {
        ProcessOptions options;
        options.env_add = {"MANPATH=" + (root / "usr/share/man").string(), "MANPAGER=cat", "MANWIDTH=80"};
        const ProcessResult man = run_process({"man", "koz"}, options);
        EXPECT_EQ(man.exit_code, 0) << man.err;
        EXPECT_NE(man.out.find("SYNOPSIS"), std::string::npos) << man.out;
    }
    const ProcessResult help = run_process({(root / "usr/bin/koz").string(), "--help"});
    EXPECT_EQ(help.exit_code, 0) << help.err;
    EXPECT_EQ(help.out, run_process({KOZ_BINARY, "--help"}).out);

    if (!as_root) return;
    const ProcessResult remove = dpkg_in(root, {"--purge", "koz"});
    ASSERT_EQ(remove.exit_code, 0) << remove.out << remove.err;
    std::set<std::string> left;
    for (const std::string& file : files_under(root)) {
        if (file.rfind("var/lib/dpkg/", 0) != 0) left.insert(file);
    }
    EXPECT_EQ(left, std::set<std::string>{}) << "left by the removal";
    EXPECT_NE(dpkg_in(root, {"--status", "koz"}).exit_code, 0) << "still known to dpkg";
}

// lintian, as Debian checks a package: no error.  Its warnings and notes
// are in the output, for whoever looks.
TEST_F(Install, TheDebianPackagePassesLintian) {
    if (!have(KOZ_CPACK) || !have("dpkg-deb")) GTEST_SKIP() << "cpack or dpkg-deb is not installed";
    if (!have("lintian"))
        GTEST_SKIP() << "lintian is not installed (scripts/check-deps.sh --tests installs it as root)";
    const fs::path deb = make_package();
    ASSERT_FALSE(deb.empty());
    const ProcessResult lintian = run_process({"lintian", "--display-info", deb.string()});
    ASSERT_NE(lintian.exit_code, 2) << "lintian did not run: " << lintian.out << lintian.err;
    std::istringstream lines(lintian.out);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
    }
    std::cout << lintian.out;
}

}  // namespace
