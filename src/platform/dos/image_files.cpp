/*
 * Gives out host descriptors that stand for files inside FAT images and finds the image file again
 * from the number alone. Opening resolves the path to an extent, makes an empty memory file for
 * its descriptor number, and records both in one table shared by the process. A lookup trusts a
 * table entry only while the number still refers to that same memory file. Reads never touch the
 * descriptor's own content: they go to the volume through the stored extent.
 */
#include "platform/dos/image_files.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <climits>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "platform/dos/dos_errors.h"

namespace plat {

namespace {

struct OpenImageFile {
    ImageFilePtr file;
    uint64_t device = 0, inode = 0;  // of the handle's own memory file
};

struct OpenImageFiles {
    std::shared_mutex mutex;
    std::unordered_map<int, OpenImageFile> by_handle;
    std::atomic<size_t> count{0};  // none open: a host handle costs no lookup
};

OpenImageFiles& open_files() {
    static OpenImageFiles files;
    return files;
}

// The handle reaches out only once its entry is in the table; on failure out is left as it was and
// the new descriptor is closed.
Failure register_handle(ImageFilePtr file, UniqueFd& out) {
    UniqueFd handle(memfd_create("koz-image-file", MFD_CLOEXEC));
    struct stat st {};
    if (!handle.valid() || fstat(handle.get(), &st) != 0) return errno_failure(errno, Missing::file, Intent::read);
    OpenImageFiles& files = open_files();
    std::unique_lock lock(files.mutex);
    // Assigns instead of inserting: a number closed without close_image_file leaves its entry
    // behind, and the next memory file may get that number.
    files.by_handle[handle.get()] = {std::move(file), static_cast<uint64_t>(st.st_dev),
                                     static_cast<uint64_t>(st.st_ino)};
    files.count = files.by_handle.size();
    out = std::move(handle);
    return {};
}

}  // namespace

Failure open_image_file(const ImageLocated& at, std::optional<DosFileId> file_id, UniqueFd& out) {
    const fat::Volume& volume = *at.drive->volume;
    if (!fat::image_unchanged(volume) || at.trailing_separator) return fault(DOSERR_FILE_NOT_FOUND);
    if (at.parts.empty()) return fault(DOSERR_ACCESS_DENIED);  // the root directory
    fat::DirEntry entry;
    if (Failure why = find_image_entry(at, entry)) return why;
    if (entry.is_directory()) return fault(DOSERR_ACCESS_DENIED);
    // Identity is compared before the extent is resolved, so a caller holding an id never gets
    // another file that took over the name.
    if (file_id && !dos_same_file(image_file_id(entry), *file_id)) return fault(DOSERR_FILE_NOT_FOUND);
    auto file = std::make_shared<ImageFile>();
    if (Failure why = image_failure(fat::file_extent(volume, entry, file->extent), Missing::file)) return why;
    file->volume = at.drive->volume;
    file->identity = FileIdentity{image_device(at.drive_number), entry.place};
    return register_handle(std::move(file), out);
}

ImageFilePtr image_file_of(int handle) {
    OpenImageFiles& files = open_files();
    // The count is only a shortcut read without the lock; the table itself is read under it.
    if (files.count.load(std::memory_order_relaxed) == 0 || handle < 0) return nullptr;
    OpenImageFile open;
    {
        std::shared_lock lock(files.mutex);
        const auto found = files.by_handle.find(handle);
        if (found == files.by_handle.end()) return nullptr;
        // The copied shared pointer keeps the file alive after the lock is dropped, even if
        // another thread closes the handle.
        open = found->second;
    }
    // A number closed past the DOS calls and given to another file since
    // stands for that file.
    struct stat st {};
    if (fstat(handle, &st) != 0 || static_cast<uint64_t>(st.st_dev) != open.device ||
        static_cast<uint64_t>(st.st_ino) != open.inode)
        return nullptr;
    return open.file;
}

bool close_image_file(int handle) {
    // The lookup also compares device and inode, so a number that now belongs to some other file
    // is not closed here.
    if (!image_file_of(handle)) return false;
    OpenImageFiles& files = open_files();
    {
        std::unique_lock lock(files.mutex);
        // The entry must go before the descriptor does. Once closed, the number can be given to
        // another thread's open, and a later erase would drop that thread's new entry.
        files.by_handle.erase(handle);
        files.count = files.by_handle.size();
    }
    close(handle);
    return true;
}

int read_image_file(const ImageFile& file, void* buffer, unsigned count, int64_t offset) {
    if (!fat::image_unchanged(*file.volume)) return report(fault(DOSERR_FILE_NOT_FOUND));
    // The result is an int, so a count of 3000000000 is cut to 2147483647.
    const size_t wanted = std::min<size_t>(count, INT_MAX);
    // A negative offset reads from the start of the file.
    const int64_t got = fat::read_extent(*file.volume, file.extent, static_cast<uint64_t>(std::max<int64_t>(offset, 0)),
                                         buffer, wanted);
    if (got < 0) return report(critical_fault(DOSERR_GENERAL));
    return static_cast<int>(got);
}

}  // namespace plat
