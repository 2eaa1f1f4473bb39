// The content grouping answers "are these two identical?" without reading
// where signatures tell.  Here the plain algorithm, which compares every
// pair by reading, is the oracle: on many random trees both must leave the
// same FileIndex, DupList and group numbers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/file_table_writes.h"
#include "identify/content_identify.h"
#include "identify/identify_test_support.h"
#include "scan/drives.h"
#include "scan/walk.h"
#include "support/program_fixture.h"
#include "support/scratch_dir.h"

namespace {

// Takes a position in FileIndex, not a table entry, so the file it opens changes when the index is
// reordered. The caller closes the stream and must expect null, since some files are removed after
// the scan.
FILE* open_at(int32_t position) {
    char path[81];
    const FileEntry* entry = file_at(FileIndex[position]);
    dir_path(path, entry->dir);
    std::strcat(path, entry->name);
    return dos_fopen(path, "rb");
}

int64_t size_at(int32_t p) { return file_at(FileIndex[p])->size; }

// Every pair of a size run compared by reading; hard links after the first
// of their file, grouped files and unopenable bases passed over.
void plain_content_grouping() {
    writable::dup_count = 0;
    writable::group_count = 0;
    int32_t n = file_count;
    for (int32_t i = 0; i < n; ++i) writable_file_at(FileIndex[i])->group = 0;
    // Holds table entries rather than positions: the swaps below move files about the index, and a
    // position would soon name another file.
    std::set<int32_t> second;
    for (int32_t run = 0; run < n;) {
        int32_t end = run + 1;
        while (end < n && size_at(end) == size_at(run)) ++end;
        std::set<std::pair<uint64_t, uint64_t>> seen;
        // A run of one file is passed over unopened, as it has nothing to be compared with.
        for (int32_t p = run; end - run > 1 && p < end; ++p) {
            if (FILE* f = open_at(p)) {
                FileIdentity id{};
                // The insert fails when the device and inode were already seen in this run, so the
                // first name in index order stays a candidate and later names are left out.
                if (dos_file_identity(fileno(f), &id) == 0 && !seen.insert({id.device, id.inode}).second) {
                    second.insert(FileIndex[p]);
                }
                std::fclose(f);
            }
        }
        run = end;
    }
    auto out = [&](int32_t p) { return file_at(FileIndex[p])->group != 0 || second.count(FileIndex[p]) != 0; };
    // May return n, which makes c n + 1 and ends the loop below.
    auto next_base = [&](int32_t p) {
        while (p < n && out(p)) ++p;
        return p;
    };
    for (int32_t b = next_base(0), c = b + 1; c < n; b = next_base(b + 1), c = b + 1) {
        // The index is sorted by size, so when the next file has another size no later one can
        // match this base.
        if (size_at(b) != size_at(c)) continue;
        FILE* base = open_at(b);
        if (base == nullptr) continue;
        // k is the insertion point, the place right after the base where the next match is to be
        // moved.
        int32_t k = b + 1;
        for (; c < n && size_at(c) == size_at(b); ++c) {
            if (out(c)) continue;
            FILE* cand = open_at(c);
            if (cand == nullptr) continue;
            // A read that fails gives 0, so such a pair is treated like one that differs.
            if (compare_files(base, cand) == 1) {
                if (file_at(FileIndex[b])->group == 0) {
                    writable::DupList[writable::dup_count++] = b;
                    writable_file_at(FileIndex[b])->group = static_cast<uint32_t>(++writable::group_count);
                }
                // Must come before the swap, after which position c holds the file that stood at
                // k.
                writable_file_at(FileIndex[c])->group = static_cast<uint32_t>(group_count);
                // For P Q R S with P=R and Q=S, R at 2 is swapped with Q at 1, giving P R Q S;
                // then Q is the base at 2 and S, already at k = 3, stays. Only an ungrouped file
                // gives up its place, so positions already in DupList keep naming the same files.
                if (c > k && file_at(FileIndex[k])->group == 0) {
                    std::swap(writable::FileIndex[k], writable::FileIndex[c]);
                    writable::DupList[writable::dup_count++] = k++;
                } else {
                    writable::DupList[writable::dup_count++] = c;
                }
            }
            std::fclose(cand);
            // The base serves for the next candidate too, and compare_files expects both files at
            // their start.
            std::rewind(base);
        }
        std::fclose(base);
    }
}

struct Outcome {
    std::vector<int32_t> index, dups;
    std::vector<uint32_t> groups;
    bool operator==(const Outcome&) const = default;
};

// Copies the shared tables, because the second grouping overwrites them before the two results are
// compared.
Outcome outcome() {
    Outcome o;
    o.index.assign(FileIndex, FileIndex + file_count);
    o.dups.assign(DupList, DupList + dup_count);
    for (int32_t i = 0; i < file_count; ++i)
        o.groups.push_back(uint32_t{file_at(FileIndex[i])->group});  // copied: a packed field
    return o;
}

// Copies, long same-size runs with other bytes (differing early and late),
// empty files, hard links, files gone after the scan.
void random_tree(const std::string& root, std::mt19937& random, std::vector<std::string>& files) {
    // Gives the copying case something to pick from on the first round.
    std::vector<std::string> contents = {"seed"};
    for (int i = 0; i < 120; ++i) {
        std::string content;
        switch (random() % 5) {
        case 0: content = contents[random() % contents.size()]; break;
        case 1: {
            // Either 5000 or 10000 bytes, so many files share a size; the x falls within the first
            // or the last 100 bytes.
            content = std::string(5000 + random() % 2 * 5000, 'r');
            content[random() % 2 ? random() % 100 : content.size() - 1 - random() % 100] = 'x';
            break;
        }
        case 2: content = std::string(random() % 3, 'e'); break;
        // Numbers 0 to 49 are one or two characters long, so they share sizes with the short files
        // of e's and often repeat.
        default: content = std::to_string(random() % 50);
        }
        contents.push_back(content);
        std::string name = "f" + std::to_string(i);
        std::ofstream(root + "/" + name, std::ios::binary) << content;
        files.push_back(name);
        if (random() % 15 == 0) {
            std::string twin = "l" + std::to_string(i);
            if (link((root + "/" + name).c_str(), (root + "/" + twin).c_str()) == 0) files.push_back(twin);
        }
    }
}

TEST(ContentOracle, SignaturesChangeNothingTheListShows) {
    for (unsigned seed = 1; seed <= 25; ++seed) {
        const std::string root = make_scratch_dir("koz-oracle");
        std::mt19937 random(seed);
        std::vector<std::string> files;
        random_tree(root, random, files);
        scan_drive_c(root);
        // The same name can be drawn twice, so one to three names disappear while the table still
        // lists them.
        for (int gone = 0; gone < 3; ++gone) std::remove((root + "/" + files[random() % files.size()]).c_str());
        sort_by_size();
        // The plain grouping reorders FileIndex, and both groupings must start from the same order
        // for their results to be comparable.
        std::vector<int32_t> sorted(FileIndex, FileIndex + file_count);

        plain_content_grouping();
        Outcome expected = outcome();
        std::copy(sorted.begin(), sorted.end(), writable::FileIndex);
        identify_by_content();
        EXPECT_EQ(outcome(), expected) << "seed " << seed;
        // Without duplicates in the tree, two empty results would agree and prove nothing.
        EXPECT_GT(expected.dups.size(), 0u);
        std::system(("rm -rf " + root).c_str());
    }
}

}  // namespace
