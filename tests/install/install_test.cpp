// KOZ installed as other tools are: cmake --install into a scratch prefix,
// and the Debian package cpack makes, unpacked into a scratch root; either
// way the same files, and the installed koz runs.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "support/host_file.h"
#include "support/process.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Names of what the tests step in through: the unit tests' harness, the
// end-to-end tests' holds and disk figures, and the platform's parts only
// they call.  The installed program carries none of them.
const char* const test_hook_names[] = {"headless_", "HeadlessExit", "KOZ_TEST_", "hold_clocks",
                                       "give_disk_figures", "fire_ticks", "keyboard_push"};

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

bool have(const std::string& tool) { return run_process({"sh", "-c", "command -v \"$0\"", tool}).exit_code == 0; }

class Install : public ::testing::Test {
protected:
    void SetUp() override {
        scratch_ = make_scratch_dir("koz-install");
    }
    void TearDown() override { fs::remove_all(scratch_); }

    // Every file under root, as paths relative to it.
    static std::set<std::string> files_under(const fs::path& root) {
        std::set<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (!entry.is_directory()) files.insert(entry.path().lexically_relative(root).string());
        }
        return files;
    }

    // What an install under `prefix` holds, and that its koz runs.
    static void check_installed(const fs::path& prefix) {
        EXPECT_EQ(files_under(prefix),
                  (std::set<std::string>{"bin/koz", "share/bash-completion/completions/koz",
                                         "share/doc/koz/README.md", "share/man/man1/koz.1"}));
        const fs::path source = KOZ_SOURCE_DIR;
        EXPECT_EQ(read_host_file(prefix / "share/man/man1/koz.1"), read_host_file(source / "doc/koz.1"));
        EXPECT_EQ(read_host_file(prefix / "share/doc/koz/README.md"), read_host_file(source / "README.md"));
        EXPECT_EQ(read_host_file(prefix / "share/bash-completion/completions/koz"), read_host_file(source / "doc/koz.bash"));
        const ProcessResult version = run_process({(prefix / "bin/koz").string(), "--version"});
        EXPECT_EQ(version.exit_code, 0) << version.err;
        EXPECT_EQ(version.out, "KOZ 2.61\n");
        struct stat st {};
        ASSERT_EQ(stat((prefix / "bin/koz").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0111, 0111u) << "executable by all";
        EXPECT_EQ(hook_names_in(prefix / "bin/koz"), std::set<std::string>{}) << "test hooks in the installed koz";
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
    check_installed(prefix);
}

TEST_F(Install, AsADebianPackage) {
    if (!have(KOZ_CPACK) || !have("dpkg-deb")) GTEST_SKIP() << "cpack or dpkg-deb is not installed";
    const ProcessResult pack = run_process({KOZ_CPACK, "-G", "DEB", "--config", std::string(KOZ_BUILD_DIR) +
                                            "/CPackConfig.cmake", "-B", (scratch_ / "out").string()});
    ASSERT_EQ(pack.exit_code, 0) << pack.out << pack.err;
    fs::path deb;
    for (const auto& entry : fs::directory_iterator(scratch_ / "out")) {
        if (entry.path().extension() == ".deb") deb = entry.path();
    }
    ASSERT_FALSE(deb.empty()) << pack.out;

    const ProcessResult fields = run_process({"dpkg-deb", "--field", deb.string(), "Package", "Version", "Depends"});
    ASSERT_EQ(fields.exit_code, 0) << fields.err;
    EXPECT_NE(fields.out.find("Package: koz\n"), std::string::npos) << fields.out;
    EXPECT_NE(fields.out.find("Version: 2.61"), std::string::npos) << fields.out;
    EXPECT_NE(fields.out.find("libc6"), std::string::npos) << "the C library: " << fields.out;
    // The terminal library, unless the build linked it in.
    EXPECT_EQ(fields.out.find("libncursesw6") != std::string::npos, KOZ_CURSES_LINKED_IN == 0)
        << "its terminal library: " << fields.out;

    const fs::path root = scratch_ / "root";
    const ProcessResult unpack = run_process({"dpkg-deb", "-x", deb.string(), root.string()});
    ASSERT_EQ(unpack.exit_code, 0) << unpack.err;
    check_installed(root / "usr");
    EXPECT_EQ(files_under(root).size(), 4u) << "nothing outside /usr";
}

}  // namespace
