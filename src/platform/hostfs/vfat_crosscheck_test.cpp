// The 8.3 names KOZ gives host names, against an independent FAT
// implementation: each name is copied, in host byte order, into a fresh
// FAT image with mtools (code page 437), and the short name mtools made is
// read back with mshortname.  Lossy names (a character whose capital code
// page 437 lacks) are left out: mtools' rules for them are not VFAT's, and
// the unit tables cover them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/hostfs/dos_names.h"
#include "platform/hostfs/hostfs_test_support.h"

namespace {

bool have(const char* tool) {
    return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// A command's standard output.
std::string output_of(const std::string& command) {
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return text;
    char buffer[256];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
    pclose(pipe);
    return text;
}

// clang-format off
const std::vector<std::string> host_names = {
    // ASCII
    "README.TXT", "readme2.txt", "Makefile", "x.c", "a.b.c", "archive.tar.gz", "x.html", "My Document.txt",
    "My Documents.txt", "Longname1.txt", "Longname2.txt", "Longname3.txt", "LONGNA~9.TXT", "longname.text",
    "_bracket_.txt", "x y z.dat", "file-table.gz", "123456789.123", "ab.cdef",
    // colliding on their first six characters
    "photograph1.jpg", "photograph2.jpg", "photograph3.jpg", "photographs.jpeg", "photog.jpg",
    // French, German, Spanish: every letter has a capital in code page 437
    "caf\xC3\xA9.txt", "re\xC3\xA7u.pdf", "\xC3\xA9t\xC3\xA9.doc", "r\xC3\xA9sum\xC3\xA9 final.pdf",
    "\xC3\x89mile.txt", "\xC3\xBC" "ber.txt", "M\xC3\xA4" "dchen.txt", "Gr\xC3\xB6\xC3\x9F" "e.txt",
    "Stra\xC3\x9F" "e.doc", "\xC3\x9C" "bersicht der \xC3\x84nderungen.txt", "\xC3\xA4\xC3\xB6\xC3\xBC.txt",
    "ni\xC3\xB1o.txt", "ma\xC3\xB1" "ana.doc", "a\xC3\xB1o nuevo.txt", "pi\xC3\xB1" "ata.jpg",
    "\xC3\xA7" "a va.txt",
};
// clang-format on

TEST(VfatCrosscheck, EveryNameIsTheShortNameMtoolsGives) {
    for (const char* tool : {"mkfs.vfat", "mcopy", "mshortname"}) {
        if (!have(tool)) GTEST_SKIP() << tool << " is missing (Debian packages mtools and dosfstools)";
    }
    dostest::TempTree tree;
    const std::string image = tree.path("fat.img");
    const std::string config = tree.path("mtoolsrc");
    std::ofstream(config) << "mtools_skip_check=1\ndefault_codepage=437\n";
    tree.file("content", "x");
    const std::string env = "MTOOLSRC=" + quoted(config) + " LC_ALL=C.UTF-8 ";
    ASSERT_EQ(std::system(("mkfs.vfat -C " + quoted(image) + " 4096 >/dev/null 2>&1").c_str()), 0);

    std::vector<std::string> ordered = host_names;
    std::sort(ordered.begin(), ordered.end());  // the order KOZ gives aliases in
    for (const std::string& name : ordered) {
        const std::string copy = env + "mcopy -i " + quoted(image) + " " + quoted(tree.path("content")) + " " +
                                 quoted("::" + name) + " 2>&1";
        ASSERT_EQ(output_of(copy), "") << name;
    }
    const std::vector<std::string> ours = plat::short_names(host_names);
    for (size_t i = 0; i < host_names.size(); ++i) {
        // mshortname 4.0 drops the dot before an extension of one letter
        // (mdir shows "X C" where it prints "XC").
        std::string expected = ours[i];
        if (expected.size() >= 2 && expected[expected.size() - 2] == '.') expected.erase(expected.size() - 2, 1);
        std::string theirs = output_of(env + "mshortname -i " + quoted(image) + " " + quoted("::" + host_names[i]));
        if (theirs.rfind("::/", 0) == 0) theirs.erase(0, 3);
        while (!theirs.empty() && (theirs.back() == '\n' || theirs.back() == '\r')) theirs.pop_back();
        EXPECT_EQ(expected, theirs) << host_names[i] << ": " << ours[i];
    }
}

}  // namespace
