// Disk images of any bytes as a drive: the first byte chooses the partition
// (0 to 4, as ",partition=N" names it), the rest is the image, made up to
// 4 MiB with zeros.  Every DOS call is made on what it holds: the disk
// figures, the walk of every directory (find-first and find-next with
// every attribute, change of directory, what a search has still to
// report), and each file opened and read every way (handles, reads at
// offsets, seeks, streams, batches, by file id), the access test, writes
// and deletes (refused), the host's names.  Nothing crashes or hangs, no
// read gives more than a file's size, no call is a critical error, and
// the image is never written.
//
// The seed corpus (fuzz/corpus/fat_image/): small FAT12, FAT16 (on a hard
// disk's partition) and FAT32 volumes made with mkfs.fat and filled with
// mtools, their trailing zeros cut, and a few damaged ones.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/dos.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/image_drives.h"
#include "platform/hostfs/helper_threads.h"

namespace {

constexpr off_t kImageBytes = 4 << 20;
constexpr int kMostEntries = 48;  // of a directory
constexpr int kMostDepth = 6;
constexpr int kMostFiles = 64;             // read a run
constexpr unsigned kMostRead = 64 * 1024;  // of a file
constexpr int kEveryEntry = FA_RDONLY | FA_HIDDEN | FA_SYSTEM | FA_LABEL | FA_DIREC | FA_ARCH;

int critical_errors = 0;
void count_critical_error() { ++critical_errors; }

struct Found {
    std::string path;
    DosFileId id;
    int64_t size;
    uint16_t date, time;
};

const std::string& scratch() {
    static const std::string dir = fuzz::scratch_directory("fat-image");
    return dir;
}

std::string image_path() { return scratch() + "/image.img"; }

// What tells a file was written: its size and times.
struct Stamp {
    off_t size = 0;
    int64_t modified_ns = 0, changed_ns = 0;
    bool operator==(const Stamp&) const = default;
};

Stamp stamp_of(const std::string& path) {
    struct stat st {};
    FUZZ_CHECK(stat(path.c_str(), &st) == 0, path);
    return {st.st_size, st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec,
            st.st_ctim.tv_sec * 1'000'000'000LL + st.st_ctim.tv_nsec};
}

// The image file of the input, and the drive mapped on it; false when
// the platform refuses it (no FAT volume there).
bool map_image(fuzz::Input& input) {
    static const bool started = [] {
        plat::set_helper_threads(0);  // an input runs alike every time
        const std::string refused = headless_start({{}, scratch(), false});
        FUZZ_CHECK(refused.empty(), refused);
        return true;
    }();
    (void)started;
    const int partition = input.byte() % 5;
    const std::string_view bytes = input.all();
    const int fd = open(image_path().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    FUZZ_CHECK(fd >= 0, image_path());
    FUZZ_CHECK(write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()), "write");
    FUZZ_CHECK(ftruncate(fd, std::max<off_t>(kImageBytes, static_cast<off_t>(bytes.size()))) == 0, "ftruncate");
    close(fd);
    std::string option = image_path();
    if (partition != 0) option += ",partition=" + std::to_string(partition);
    if (!plat::dos_map_drives({{'D', option, "--drive D=" + option}}, "/").empty()) return false;
    dos_set_critical_error_hook(count_critical_error);
    critical_errors = 0;
    return true;
}

// Nothing on the drive may be changed.
void check_refusals(const Found& file) {
    const char* path = file.path.c_str();
    FUZZ_CHECK(dos_access(path, 2) != 0, file.path + " may be written");
    FUZZ_CHECK(dos_unlink_id(path, file.id) != 0 && dos_unlink(path) != 0, file.path + " was deleted");
    FUZZ_CHECK(dos_fopen(path, "at") == nullptr && dos_fopen_whole(path, "wb") == nullptr, file.path + " written");
    char out[DOS_HOST_PATH_ROOM];
    FUZZ_CHECK(dos_host_path(path, file.id, file.size, file.date, file.time, out, sizeof out) != 0,
               file.path + " has a host path");
    dos_host_image(path, file.id, file.size, file.date, file.time, out, sizeof out);
}

// What a handle reads of the file, at most kMostRead bytes.
int64_t read_through(int handle, const Found& file) {
    std::vector<char> buffer(4096);
    int64_t total = 0;
    for (int got; total < kMostRead && (got = dos_read(handle, buffer.data(), 4096)) > 0;) total += got;
    FUZZ_CHECK(total <= file.size, file.path + " read past its size");
    return total;
}

void read_file(const Found& file) {
    const int handle = dos_open_read_id(file.path.c_str(), file.id);
    if (handle >= 0) {
        FUZZ_CHECK(dos_file_length(handle) == file.size, file.path + ": another length");
        read_through(handle, file);
        char piece[700];
        const int64_t offset = file.size / 3;
        const int got = dos_read_at(handle, piece, sizeof piece, offset);
        FUZZ_CHECK(got >= 0 && got <= file.size - offset, file.path + ": a read at an offset past its end");
        FUZZ_CHECK(dos_read_at(handle, piece, sizeof piece, file.size) == 0, file.path + ": bytes past the end");
        FUZZ_CHECK(dos_seek(handle, -1, 2) == std::max<int64_t>(file.size - 1, -1) || file.size == 0, file.path);
        FileIdentity identity{};
        FUZZ_CHECK(dos_file_identity(handle, &identity) == 0 && identity.device == dos_drive_device(3), file.path);
        FUZZ_CHECK(dos_close(handle) == 0, file.path);
    }
    if (FILE* stream = dos_fopen(file.path.c_str(), "rb")) {
        FUZZ_CHECK(fileno(stream) >= 0, file.path + ": a stream without its handle");
        read_through(fileno(stream), file);
        std::fclose(stream);
    }
    if (FILE* text = dos_fopen(file.path.c_str(), "r")) {
        for (int c = 0, n = 0; n < 100 && (c = std::fgetc(text)) != EOF; ++n) {
        }
        std::fclose(text);
    }
    check_refusals(file);
}

void walk(const std::string& dir, int depth, std::vector<Found>& files) {
    FindRecord found{};
    int entries = 0;
    dos_chdir(dir.c_str());
    char cwd[80];
    FUZZ_CHECK(dos_getcwd(cwd, sizeof cwd) == 0, "no working directory in " + dir);
    for (int result = dos_find_first((dir + "*.*").c_str(), kEveryEntry, &found); result == 0 && entries < kMostEntries;
         result = dos_find_next(&found), ++entries) {
        const std::string name(found.name, strnlen(found.name, sizeof found.name));
        FUZZ_CHECK(!name.empty() && name.size() <= 12, dir + ": found [" + name + "]");
        if (entries == 0) {  // as a walk asks it, once a directory
            FindTotals totals{};
            dos_find_totals(&found, 512, &totals);
            FUZZ_CHECK(totals.directories >= 0 && totals.files >= 0 && totals.file_clusters >= 0, dir);
        }
        if (name == "." || name == ".." || (found.attrib & FA_LABEL) != 0) continue;
        if ((found.attrib & FA_DIREC) != 0) {
            if (depth < kMostDepth && dir.size() + name.size() < 60) walk(dir + name + "\\", depth + 1, files);
        } else if (files.size() < kMostFiles) {
            files.push_back({dir + name, dos_find_file_id(&found), found.size, found.date, found.time});
        }
    }
}

// The files once more as a batch reads them.
void read_batch(const std::vector<Found>& files) {
    DosFileBatch batch{};
    batch.count = files.size();
    batch.files = 1;
    batch.context = const_cast<std::vector<Found>*>(&files);
    batch.path_of = [](void* context, size_t item, int, char* path, DosFileId* file_id) {
        const Found& file = (*static_cast<std::vector<Found>*>(context))[item];
        std::snprintf(path, 81, "%s", file.path.c_str());
        *file_id = file.id;
        return true;
    };
    batch.use = [](void* context, size_t item, const int* handles) {
        if (handles[0] >= 0) read_through(handles[0], (*static_cast<std::vector<Found>*>(context))[item]);
    };
    dos_read_files(batch);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input(data, size);
    if (!map_image(input)) return 0;
    const Stamp before = stamp_of(image_path());
    DiskFree free{};
    if (dos_get_disk_free(4, &free) == 0)
        FUZZ_CHECK(free.avail_clusters <= free.total_clusters && free.total_clusters > 0, "disk figures");
    uint16_t attributes = 0;
    FUZZ_CHECK(dos_ioctl_drive_attributes(4, &attributes) == 0 && attributes == 0, "a volume of its own");
    dos_set_drive(3);
    std::vector<Found> files;
    walk("D:\\", 0, files);
    for (const Found& file : files) read_file(file);
    read_batch(files);
    FUZZ_CHECK(critical_errors == 0, "a critical error");
    FUZZ_CHECK(stamp_of(image_path()) == before, "the image was written");
    // Nothing of the input kept for the next: libFuzzer looks for leaks
    // again (at twice the cost) after an input that left memory taken.
    headless_forget_dos_caches();
    plat::forget_image_drives();
    return 0;
}
