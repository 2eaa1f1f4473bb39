// The two forms of a host list, for the host's own tools: JSON Lines, one
// object a group, and NUL-ended records of a file each.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct HostListedFile {
    std::string host_path;  // any bytes but NUL; an image drive's: the image file's
    std::string dos_path;   // code page 437
    int64_t size = 0;
    bool in_image = false;  // a file of a disk image, which has no host path of its own
    bool keep = false;      // the copy --keep keeps: "keep":true
};

// {"group":1,"size":123,"files":[{"path":"/x/a b","dos":"C:\\X\\AB~1"}]}
// and a line feed; a file of a disk image is {"image":"/x/a.img",
// "dos":"D:\\A.TXT"}.  A host path that is not UTF-8 is given as
// "path_bytes" (or "image_bytes"), its bytes in base64.  "size" is the files' size; where they differ (by
// names, one group holds files of other sizes) it is null, and each file
// has its own "size".  The file kept by --keep ends with "keep":true.
std::string json_group_line(uint32_t group, const std::vector<HostListedFile>& files);

// GROUP TAB SIZE TAB PATH NUL.
std::string nul_record(uint32_t group, const HostListedFile& file);

// Standard base64 (RFC 4648), with padding.
std::string base64(std::string_view bytes);

// Whether the bytes are UTF-8 throughout (no overlong forms, no surrogates).
bool is_utf8(std::string_view bytes);
