/*
 * Checks that a directory's host names keep the DOS names first given to them, however its
 * listings change. The tests pass made-up directory ids and name lists straight to
 * stable_short_names, so no files are needed. Since the table lasts as long as the process, it is
 * emptied around each test and again before each case that reuses the same directory.
 */
#include "platform/hostfs/alias_table.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/hostfs/dos_names.h"

namespace {

using plat::DirectoryId;
using DosNames = std::map<std::string, std::string>;  // host name -> DOS name

// Device 7, inode 100: the table uses these only as a key, so no such directory has to exist.
constexpr DirectoryId kDir{7, 100};

// Pairs each host name with the DOS name at the same index. The map makes comparisons independent
// of listing order, but would merge a host name listed twice.
DosNames list(const DirectoryId& dir, const std::vector<std::string>& hosts) {
    const std::vector<std::string> dos = plat::stable_short_names(dir, hosts);
    DosNames result;
    for (size_t i = 0; i < hosts.size(); ++i) result[hosts[i]] = dos[i];
    return result;
}

class AliasTable : public ::testing::Test {
protected:
    // Names given by a test that ran earlier in this process would otherwise count as taken.
    void SetUp() override { plat::forget_given_names(); }
    void TearDown() override { plat::forget_given_names(); }
};

TEST_F(AliasTable, AFirstListingGetsTheNamesOfTheDirectoryAlone) {
    // Mixes long names out of order, two names differing only in case, one already shaped like an
    // alias and one needing no change.
    const std::vector<std::string> hosts = {"Longname3.txt", "README.TXT",   "Longname1.txt",
                                            "readme.txt",    "LONGNA~2.TXT", "x.c"};
    const std::vector<std::string> alone = plat::short_names(hosts);
    EXPECT_EQ(plat::stable_short_names(kDir, hosts), alone);
    // and the next listing of the same names gives them again
    EXPECT_EQ(plat::stable_short_names(kDir, hosts), alone);
}

// Listings of one directory in turn, as it changes between them.
TEST_F(AliasTable, EveryHostNameKeepsItsNameAndNoNameIsGivenTwice) {
    // The earlier listings are made in order only to fill the table; expected covers just the
    // names in last. In the second case Longname2 and Longname3 take ~1 and ~2 first, so
    // Longname1, though it sorts before them, gets ~3. An empty listing stands for a directory
    // whose files have all gone, and it frees no alias.
    const struct {
        const char* what;
        std::vector<std::vector<std::string>> earlier;
        std::vector<std::string> last;
        DosNames expected;
    } cases[] = {
        {"a sibling deleted",
         {{"Longname1.txt", "Longname2.txt", "Longname3.txt"}},
         {"Longname2.txt", "Longname3.txt"},
         {{"Longname2.txt", "LONGNA~2.TXT"}, {"Longname3.txt", "LONGNA~3.TXT"}}},
        {"a sibling added that sorts first",
         {{"Longname2.txt", "Longname3.txt"}},
         {"Longname1.txt", "Longname2.txt", "Longname3.txt"},
         {{"Longname1.txt", "LONGNA~3.TXT"}, {"Longname2.txt", "LONGNA~1.TXT"}, {"Longname3.txt", "LONGNA~2.TXT"}}},
        {"renamed: the retired alias is not given again",
         {{"Longname1.txt", "Longname2.txt"}},
         {"Longname1.txt", "Longname0.txt"},
         {{"Longname0.txt", "LONGNA~3.TXT"}, {"Longname1.txt", "LONGNA~1.TXT"}}},
        {"a name that comes back gets its own alias again",
         {{"Longname1.txt", "Longname2.txt"}, {"Longname2.txt"}},
         {"Longname1.txt", "Longname2.txt"},
         {{"Longname1.txt", "LONGNA~1.TXT"}, {"Longname2.txt", "LONGNA~2.TXT"}}},
        {"a case twin that turns up later takes no name another holds",
         {{"readme.txt"}},
         {"README.TXT", "readme.txt"},
         {{"README.TXT", "README~1.TXT"}, {"readme.txt", "README.TXT"}}},
        {"twins listed together keep their aliases when one goes",
         {{"README.TXT", "readme.txt"}},
         {"README.TXT"},
         {{"README.TXT", "README~1.TXT"}}},
        {"a host name equal to an alias given before gets an alias",
         {{"Longname1.txt"}, {}},
         {"LONGNA~1.TXT"},
         {{"LONGNA~1.TXT", "LONGNA~2.TXT"}}},
        {"a valid name equal to nothing given keeps itself",
         {{"Longname1.txt"}},
         {"Longname1.txt", "NOTES.TXT", "LONGNA~9.TXT"},
         {{"LONGNA~9.TXT", "LONGNA~9.TXT"}, {"Longname1.txt", "LONGNA~1.TXT"}, {"NOTES.TXT", "NOTES.TXT"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share kDir, so without this the aliases of one case would be taken in the
        // next.
        plat::forget_given_names();
        // The result is dropped: the call matters for the names it leaves in the table.
        for (const auto& listing : c.earlier) list(kDir, listing);
        EXPECT_EQ(list(kDir, c.last), c.expected);
    }
}

TEST_F(AliasTable, DirectoriesKeepTheirNamesApart) {
    // Leaves Longname2.txt holding LONGNA~2.TXT in kDir, even once it is listed alone.
    list(kDir, {"Longname1.txt", "Longname2.txt"});
    list(kDir, {"Longname2.txt"});
    // The ids become 7, 101 and 8, 100, each differing from kDir in one field. A table ignoring
    // either field would find the name already given and answer ~2 instead of ~1.
    const DirectoryId other_inode{kDir.device, kDir.inode + 1};
    const DirectoryId other_device{kDir.device + 1, kDir.inode};
    for (const DirectoryId& dir : {other_inode, other_device})
        EXPECT_EQ(list(dir, {"Longname2.txt"}), (DosNames{{"Longname2.txt", "LONGNA~1.TXT"}}));
}

}  // namespace
