// Current drive, per-drive working directories, and the reset of the whole
// DOS personality.
#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <span>
#include <string>

#include "platform/dos.h"
#include "platform/dos/dos_clock.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_find.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/host_list.h"
#include "platform/dos/image_listing.h"
#include "platform/dos/list_backups.h"
#include "platform/dos/list_exists.h"
#include "platform/hostfs/alias_table.h"
#include "platform/hostfs/dir_listing.h"
#include "platform/hostfs/dos_resolve.h"
#include "platform/runtime/runtime.h"

namespace plat {

void dos_forget_caches() {
    reset_searches();
    clear_listing_cache();
    forget_given_names();
    forget_kept_directories();
}

void dos_reset() {
    reset_drive_state();
    forget_image_drives();
    reset_error_state();
    dos_forget_caches();
    fix_dos_clock(0);
    use_openat_fallback(false);
    reset_host_list();
    set_list_exists_answer(0);
    use_named_temp_files(false);
    forget_left_backups();
}

namespace {

// A directory that cannot be listed would show as empty: it is refused.
// Once is enough while it stays kept (a walk changes back often).
Failure open_listable(const Drive& drive, std::span<const std::string> parts) {
    DirHandle opened;
    KeptDirPtr kept;
    if (Failure why = open_directory(drive, parts, opened, nullptr, &kept)) return why;
    if (kept->listable) return {};
    UniqueFd listable(openat(opened->get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listable.valid()) return errno_failure(errno, Missing::path, Intent::read);
    kept->listable = true;
    return {};
}

}  // namespace

}  // namespace plat

int dos_get_drive() { return plat::current_drive(); }

int dos_set_drive(int drive) {
    if (plat::mapped_drive(drive) || plat::image_drive(drive)) plat::current_drive() = drive;
    return plat::kDriveCount;
}

int dos_getcwd(char* buffer, int size) { return dos_get_drive_cwd(plat::current_drive(), buffer, size); }

int dos_get_drive_cwd(int drive, char* buffer, int size) {
    const plat::Drive* mapped = plat::mapped_drive(drive);
    const plat::ImageDrive* image = plat::image_drive(drive);
    if (mapped == nullptr && image == nullptr) return plat::report(plat::fault(DOSERR_INVALID_DRIVE));
    // A drive whose root has gone has no working directory to give.
    if (plat::Failure why = image ? plat::check_image(*image) : plat::check_root(*mapped)) return plat::report(why);
    const std::string full = std::string(1, static_cast<char>('A' + drive)) + ":" + (image ? image->cwd : mapped->cwd);
    if (buffer == nullptr || size < 0 || full.size() + 1 > static_cast<size_t>(size))
        return plat::report(plat::fault(DOSERR_PATH_NOT_FOUND));
    std::memcpy(buffer, full.c_str(), full.size() + 1);
    return 0;
}

namespace plat {

namespace {

// A directory of an image drive, entered only when it can be listed: one
// that is damaged is refused as one that may not be entered.
int image_chdir(const ImageLocated& at, Failure why) {
    const std::string dir = join_dos_dir(at.parts);
    if (!why && dir.size() + 2 > kMaxDosDirLength) why = fault(DOSERR_PATH_NOT_FOUND);
    ImageListing listing;
    if (!why) why = list_image_directory(at, false, listing);
    if (why) {
        if (why.code == DOSERR_FILE_NOT_FOUND) why.code = DOSERR_PATH_NOT_FOUND;
        return report(why);
    }
    at.drive->cwd = dir;
    return 0;
}

}  // namespace

}  // namespace plat

int dos_chdir(const char* path) {
    using namespace plat;
    ImageLocated at;
    if (Failure why; on_image_drive(path, LastPart::name, at, why)) return image_chdir(at, why);
    Located located;
    Failure why = locate(path, LastPart::name, located);
    const std::string dir = join_dos_dir(located.parts);
    if (!why && dir.size() + 2 > kMaxDosDirLength) why = fault(DOSERR_PATH_NOT_FOUND);

    if (!why) why = with_descriptors([&] { return open_listable(*located.drive, located.parts); });
    if (why) {
        if (why.code == DOSERR_FILE_NOT_FOUND) why.code = DOSERR_PATH_NOT_FOUND;
        return report(why);
    }
    located.drive->cwd = dir;
    return 0;
}
