// Mapping the --drive options (or the current directory) to drives, and
// choosing the drive and directory the program starts in.
#include <fcntl.h>
#include <limits.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/dos/dos_find.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/image_drives.h"
#include "platform/fatimage/volume.h"
#include "platform/hostfs/alias_table.h"
#include "platform/hostfs/dir_listing.h"
#include "platform/hostfs/dos_names.h"
#include "platform/hostfs/dos_path.h"
#include "platform/hostfs/dos_resolve.h"
#include "platform/hostfs/mountinfo.h"
#include "platform/runtime/runtime.h"

namespace plat {

namespace {

// A drive that passed the checks, before it goes into the table.
struct Candidate {
    int number = 0;
    std::string option;
    std::string host_root;
    UniqueFd root;
    Volume volume;
    std::optional<std::string> fs_path;  // its path inside the filesystem
    bool shell_directory = false;
    fat::VolumePtr image;  // a disk image's volume, shown instead of a directory
};

// The option as the user wrote it, if it came with its text. Otherwise it is put together again:
// letter C and host_dir /x give "--drive C=/x".
std::string option_text(const DriveOption& given) {
    if (!given.option.empty()) return given.option;
    return std::string("--drive ") + given.letter + "=" + given.host_dir;
}

std::string refusal(const std::string& option, const std::string& reason) { return "koz: " + option + ": " + reason; }

// A drive holds its root's descriptor for the whole run.  Where the
// process may open only a few files (ulimit -n), each is needed for the
// reading: the start directory gets no drive of its own then.
bool descriptors_are_few() {
    constexpr rlim_t few = 32;
    rlimit limit{};
    return getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < few;
}

std::string drive_name(int number) { return std::string(1, static_cast<char>('A' + number)) + ":"; }

// Only joins the two; "..", "." and symbolic links stay in the path until canonical resolves them.
std::string absolute_path(const std::string& dir, const std::string& cwd) {
    if (!dir.empty() && dir.front() == '/') return dir;
    return cwd + "/" + dir;
}

// realpath needs the path to exist. On failure errno is still its own, and open_root turns it into
// the reason.
std::optional<std::string> canonical(const std::string& path) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr) return std::nullopt;
    return std::string(resolved);
}

uint64_t inode_of(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 ? static_cast<uint64_t>(st.st_ino) : 0;
}

Volume volume_of(int fd) {
    struct statx st {};
    Volume volume;
    // The empty name with AT_EMPTY_PATH asks about the descriptor itself, so the answer is for the
    // directory that was opened, even if its path has since come to mean another.
    if (statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_MNT_ID, &st) == 0) {
        volume.dev = makedev(st.stx_dev_major, st.stx_dev_minor);
        // A kernel that does not supply the mount id leaves this bit clear; the field then keeps
        // its default.
        if (st.stx_mask & STATX_MNT_ID) volume.mount_id = st.stx_mnt_id;
    }
    return volume;
}

// The process's current directory when it has no path to give (removed,
// or below a directory that may not be read): the directory itself, by
// the name the kernel keeps for it.
std::string open_current_directory(Candidate& out) {
    out.root.reset(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!out.root.valid()) return std::string("cannot be opened: ") + std::strerror(errno);
    char link[PATH_MAX];
    const ssize_t length = readlink("/proc/self/cwd", link, sizeof link - 1);
    out.host_root.assign(link, length > 0 ? static_cast<size_t>(length) : 0);
    constexpr std::string_view gone = " (deleted)";
    if (out.host_root.ends_with(gone)) out.host_root.resize(out.host_root.size() - gone.size());
    out.volume = volume_of(out.root.get());
    return "";
}

constexpr std::string_view kPartitionOption = ",partition=";

// "FILE,partition=N" (N from 1 to 4) apart; 0 for none.  "" or why not.
std::string split_partition(std::string& host_path, int& partition) {
    partition = 0;
    const size_t at = host_path.rfind(kPartitionOption);
    if (at == std::string::npos) return "";
    const std::string number = host_path.substr(at + kPartitionOption.size());
    if (number.size() != 1 || number[0] < '1' || number[0] > '4')
        return "the partition must be 1 to 4 (partition=" + number + ")";
    partition = number[0] - '0';
    host_path.erase(at);
    return "";
}

// A disk image file's volume in place of a directory.
std::string open_image(const std::string& real, int partition, Candidate& out) {
    if (std::string why = fat::open_volume(real, partition, out.image); !why.empty()) return why;
    out.host_root = real;
    return "";
}

// Opens the option's directory, or its disk image file; returns "" or why
// it cannot be a drive.  An empty cwd is a current directory without a path.
std::string open_root(const DriveOption& given, const std::string& cwd, Candidate& out) {
    if (cwd.empty() && given.host_dir == ".") return open_current_directory(out);
    if (cwd.empty() && (given.host_dir.empty() || given.host_dir.front() != '/'))
        return "a relative directory, and the current directory cannot be read";
    std::string host_path = given.host_dir;
    int partition = 0;
    if (std::string why = split_partition(host_path, partition); !why.empty()) return why;
    const std::string path = absolute_path(host_path, cwd);
    struct stat st {};
    if (host_path.empty() || stat(path.c_str(), &st) != 0) return partition != 0 ? "no such file" : "no such directory";
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return "not a directory or a disk image file";
    if (S_ISDIR(st.st_mode) && partition != 0) return "a directory has no partitions (partition= is for disk images)";
    const std::optional<std::string> real = canonical(path);
    if (!real) return std::string("cannot be used: ") + std::strerror(errno);
    if (S_ISREG(st.st_mode)) return open_image(*real, partition, out);
    out.root.reset(open(real->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!out.root.valid()) return std::string("cannot be opened: ") + std::strerror(errno);
    out.host_root = *real;
    out.volume = volume_of(out.root.get());
    return "";
}

enum class Overlap { none, same, inside, contains, same_image };

// With a = "/data/x" and b = "/data" the result is inside; with the two exchanged it is contains.
Overlap overlap_of(std::string_view a, std::string_view b) {
    if (a == b) return Overlap::same;
    if (path_within(a, b)) return Overlap::inside;
    if (path_within(b, a)) return Overlap::contains;
    return Overlap::none;
}

// How the new drive's files relate to an earlier drive's: by host path, and
// on the same filesystem by the path inside it, which sees through bind
// mounts.  An image is another image's drive when it is the same volume of
// the same file; the files in it are none of a host drive's.
Overlap overlap_between(const Candidate& fresh, const Candidate& earlier) {
    if (fresh.image || earlier.image) {
        if (!fresh.image || !earlier.image) return Overlap::none;
        const bool same_file = fresh.image->identity.device == earlier.image->identity.device &&
                               fresh.image->identity.inode == earlier.image->identity.inode;
        return same_file && fresh.image->geometry.volume_offset == earlier.image->geometry.volume_offset
                   ? Overlap::same_image
                   : Overlap::none;
    }
    const Overlap by_path = overlap_of(fresh.host_root, earlier.host_root);
    if (by_path != Overlap::none) return by_path;
    if (fresh.volume.dev != earlier.volume.dev || !fresh.fs_path || !earlier.fs_path) return Overlap::none;
    return overlap_of(*fresh.fs_path, *earlier.fs_path);
}

std::string overlap_reason(Overlap overlap, int other) {
    switch (overlap) {
    case Overlap::same: return "the same directory as drive " + drive_name(other);
    case Overlap::inside: return "inside the directory of drive " + drive_name(other);
    case Overlap::contains: return "contains the directory of drive " + drive_name(other);
    case Overlap::same_image: return "the same disk image as drive " + drive_name(other);
    case Overlap::none: break;
    }
    return "";
}

// The number is set only once the letter is in range, so it stays between 2 and 25. The letter is
// raised to upper case first, so c and C count as the same drive given twice.
std::string check_letter(const DriveOption& given, const std::vector<Candidate>& earlier, int& number) {
    const char letter = ascii_upper(given.letter);
    if (letter < 'C' || letter > 'Z') return "the drive letter must be C to Z";
    number = letter - 'A';
    for (const Candidate& other : earlier)
        if (other.number == number) return "drive " + drive_name(number) + " is given twice";
    return "";
}

std::string validate(const std::vector<DriveOption>& options, const std::string& cwd, std::vector<Candidate>& out) {
    // Read once a directory is met: images need none of it.
    std::optional<std::optional<std::vector<MountRecord>>> mount_table;
    for (const DriveOption& given : options) {
        Candidate candidate;
        candidate.option = option_text(given);
        std::string reason = check_letter(given, out, candidate.number);
        if (reason.empty()) reason = open_root(given, cwd, candidate);
        if (!reason.empty()) return refusal(candidate.option, reason);
        if (!candidate.image && !mount_table) mount_table = read_mountinfo();
        if (!candidate.image && *mount_table)
            candidate.fs_path = filesystem_path(**mount_table, candidate.volume.mount_id,
                                                static_cast<dev_t>(candidate.volume.dev), candidate.host_root);
        for (const Candidate& other : out) {
            const Overlap overlap = overlap_between(candidate, other);
            if (overlap != Overlap::none) return refusal(candidate.option, overlap_reason(overlap, other.number));
        }
        out.push_back(std::move(candidate));
    }
    return "";
}

// The DOS names of the host directories from the drive's root down to
// host_dir, when every one of them is visible on the drive.
std::optional<std::vector<std::string>> dos_names_down_to(const Drive& drive, const std::string& host_dir) {
    std::vector<std::string> parts;
    UniqueFd current(fcntl(drive.root.get(), F_DUPFD_CLOEXEC, 0));
    std::string_view below = std::string_view(host_dir).substr(drive.host_root.size());
    while (!below.empty() && current.valid()) {
        const size_t name_start = below.find_first_not_of('/');
        if (name_start == std::string_view::npos) break;
        below.remove_prefix(name_start);
        const std::string host_name(below.substr(0, below.find('/')));
        below.remove_prefix(host_name.size());

        Failure failure;
        const ListingPtr listing = list_directory(current.get(), drive.volume, Freshness::cached, failure);
        if (!listing) return std::nullopt;
        const HostEntry* found = nullptr;
        for (const HostEntry& entry : listing->entries)
            if (listing->host_name(entry) == host_name && entry.is_directory()) found = &entry;
        if (found == nullptr) return std::nullopt;
        struct stat st {};
        current.reset(
            open_beneath(current.get(), listing->host_name(*found), O_PATH | O_DIRECTORY, 0, drive.volume, true, st));
        parts.emplace_back(std::string_view(found->dos_name));
    }
    if (!current.valid()) return std::nullopt;
    return parts;
}

void install(Candidate& candidate) {
    Drive& drive = drive_table()[candidate.number];
    drive.root = std::move(candidate.root);
    drive.volume = candidate.volume;
    drive.host_root = std::move(candidate.host_root);
    drive.cwd = "\\";
    drive.whole_filesystem = candidate.fs_path == "/";
    drive.shell_directory = candidate.shell_directory;
    drive.root_inode = inode_of(drive.root.get());
}

// A letter a host directory or a disk image has.
bool letter_taken(int number) { return drive_table()[number].mapped() || image_drive(number) != nullptr; }

void choose_start(const std::string& cwd) {
    const std::optional<std::string> real_cwd = canonical(cwd);
    auto& drives = drive_table();
    for (int number = 0; number < kDriveCount; ++number) {
        Drive& drive = drives[number];
        if (!drive.mapped() || !real_cwd || !path_within(*real_cwd, drive.host_root)) continue;
        current_drive() = number;
        if (auto parts = dos_names_down_to(drive, *real_cwd)) {
            const std::string dir = join_dos_dir(*parts);
            if (dir.size() + 2 <= kMaxDosDirLength) drive.cwd = dir;
        }
        return;
    }
    for (int number = 0; number < kDriveCount; ++number) {
        if (letter_taken(number)) {
            current_drive() = number;
            return;
        }
    }
}

}  // namespace

std::string dos_map_drives(const std::vector<DriveOption>& options, const std::string& cwd) {
    for (Drive& drive : drive_table()) drive = Drive{};
    forget_image_drives();
    clear_listing_cache();
    forget_given_names();
    forget_kept_directories();
    reset_searches();
    current_drive() = kDriveC;

    std::vector<DriveOption> wanted = options;
    if (wanted.empty()) wanted.push_back(DriveOption{'C', cwd.empty() ? "." : cwd, "the current directory"});

    std::vector<Candidate> accepted;
    if (std::string message = validate(wanted, cwd, accepted); !message.empty()) return message;
    for (Candidate& candidate : accepted) {
        if (candidate.image) {
            map_image_drive(candidate.number, std::move(candidate.image), candidate.host_root);
            continue;
        }
        install(candidate);
    }
    choose_start(cwd);
    return "";
}

void dos_map_start_directory(const std::string& cwd) {
    const std::optional<std::string> real_cwd = cwd.empty() ? std::nullopt : canonical(cwd);
    if (!real_cwd || descriptors_are_few()) return;
    int letter = kDriveCount - 1;
    for (const Drive& drive : drive_table()) {
        if (drive.mapped() && path_within(*real_cwd, drive.host_root)) return;
    }
    while (letter >= kDriveC && letter_taken(letter)) --letter;
    if (letter < kDriveC) return;
    Candidate shell;
    shell.number = letter;
    const DriveOption given{static_cast<char>('A' + letter), *real_cwd, "the current directory"};
    if (!open_root(given, cwd, shell).empty()) return;
    shell.shell_directory = true;
    clear_listing_cache();  // listings made before show its drives' roots
    install(shell);
    choose_start(cwd);
}

}  // namespace plat
