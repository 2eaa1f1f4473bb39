// FAT disk images for the tests of image drives, made, filled and read back
// with mtools and dosfstools: the FAT implementation the image reader is
// checked against.  A hard disk's partition table is written here.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/host_file.h"

namespace fat_images {

namespace fs = std::filesystem;

inline std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

inline bool have_tool(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// "" when the tools are here, else which one is missing (a test skips then).
inline std::string missing_tools() {
    for (const char* tool : {"mformat", "mcopy", "mmd", "mdel", "mdir", "mattrib", "mshowfat", "mkfs.fat"})
        if (!have_tool(tool)) return std::string(tool) + " is missing (Debian packages mtools and dosfstools)";
    return "";
}

// A command's standard output; throws when it fails.
inline std::string output_of(const std::string& command) {
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
    if (pclose(pipe) != 0) throw std::runtime_error("failed: " + command + "\n" + text);
    return text;
}

inline void run(const std::string& command) { output_of(command + " 2>&1"); }

// What mtools shows of an entry: its path from the root by short names
// ("GAMES\\HELLO.TXT"), as DOS shows them (upper case), and its figures.
struct Shown {
    std::string path;
    bool directory = false;
    int64_t size = 0;
    std::string stamp;       // as mdir writes it: "2027-01-04 0:53"
    std::string attributes;  // of A, S, H, R those set, in that order (mattrib)
    bool operator==(const Shown&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const Shown& s) {
    return out << s.path << (s.directory ? " <DIR> " : " ") << s.size << " " << s.stamp << " [" << s.attributes << "]";
}

inline std::string upper(std::string text) {
    for (char& c : text) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    return text;
}

// Bytes that differ along a file, so that a misplaced cluster shows.
inline std::string varied_bytes(size_t size, char seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 7 % 251 + i / 512);
    return bytes;
}

// One FAT volume: an image file of its own, or one at an offset of a disk.
class Image {
public:
    explicit Image(fs::path path, uint64_t offset = 0) : path_(std::move(path)), offset_(offset) {
        config_ = path_.string() + ".mtoolsrc";
        std::ofstream(config_) << "mtools_skip_check=1\ndefault_codepage=437\n";
    }

    // A 1.44 MB floppy as mformat makes it: FAT12, 2847 clusters of 512 bytes.
    static Image floppy(const fs::path& path) {
        Image image(path);
        image.mtools("mformat -C -f 1440 -v FLOPPY " + image.drive() + " ::");
        return image;
    }
    // A volume of that many KiB as mkfs.fat makes it, with a FAT of `bits`.
    static Image formatted(const fs::path& path, int bits, int kib, int sectors_per_cluster = 0) {
        std::string command = "mkfs.fat -C -F " + std::to_string(bits) + " -n VOLUME ";
        if (sectors_per_cluster > 0) command += "-s " + std::to_string(sectors_per_cluster) + " ";
        run(command + quoted(path.string()) + " " + std::to_string(kib));
        return Image(path);
    }

    const fs::path& path() const { return path_; }
    uint64_t offset() const { return offset_; }

    void mkdir(const std::string& dos) const { mtools("mmd " + drive() + " " + quoted("::/" + dos)); }
    // A file of these bytes, modified then (0: now).
    void put(const std::string& dos, const std::string& bytes, time_t modified = 0) const {
        const std::string host = path_.string() + ".put";
        std::ofstream(host, std::ios::binary) << bytes;
        if (modified != 0) {
            const utimbuf times{modified, modified};
            utime(host.c_str(), &times);
        }
        mtools("mcopy -m " + drive() + " " + quoted(host) + " " + quoted("::/" + dos));
        fs::remove(host);
    }
    void remove(const std::string& dos) const { mtools("mdel " + drive() + " " + quoted("::/" + dos)); }
    // mattrib's flags: "+r", "+h +s", "-a".
    void attrib(const std::string& dos, const std::string& flags) const {
        mtools("mattrib " + drive() + " " + flags + " " + quoted("::/" + dos));
    }
    // Everything in it, copied out into the host directory `to`.
    void extract(const fs::path& to) const {
        fs::create_directories(to);
        mtools("mcopy -s -n -m " + drive() + " '::/*' " + quoted(to.string() + "/"));
    }
    // A file copied out by mcopy into the host file `to` (its path by short
    // names, "GAMES\\DOOM.WAD").
    void copy_out(std::string dos, const fs::path& to) const {
        for (char& c : dos) c = c == '\\' ? '/' : c;
        mtools("mcopy -n " + drive() + " " + quoted("::/" + dos) + " " + quoted(to.string()));
    }
    // The clusters of a file or directory, in chain order (mshowfat).
    std::vector<uint32_t> clusters(const std::string& dos) const {
        const std::string shown = mtools("mshowfat " + drive() + " " + quoted("::/" + dos));
        std::vector<uint32_t> out;
        for (size_t at = shown.find('<'); at != std::string::npos; at = shown.find('<', at + 1)) {
            const size_t end = shown.find('>', at);
            std::istringstream runs(shown.substr(at + 1, end - at - 1));
            for (std::string run; std::getline(runs, run, ' ');) {
                if (run.empty()) continue;
                const size_t dash = run.find('-');
                const uint32_t first = static_cast<uint32_t>(std::stoul(run.substr(0, dash)));
                const uint32_t last =
                    dash == std::string::npos ? first : static_cast<uint32_t>(std::stoul(run.substr(dash + 1)));
                for (uint32_t c = first; c <= last; ++c) out.push_back(c);
            }
        }
        return out;
    }

    // Every entry, directories first in each directory as mdir lists them,
    // with the attributes mattrib shows.
    std::vector<Shown> shown() const {
        std::map<std::string, std::string> short_of_long;  // "DIR/long name" -> "DIR\\SHORT"
        std::vector<Shown> entries = listed(short_of_long);
        const std::map<std::string, std::string> attributes = attributes_by_path(short_of_long);
        for (Shown& entry : entries) {
            const auto found = attributes.find(entry.path);
            if (found != attributes.end()) entry.attributes = found->second;
        }
        return entries;
    }

    std::string bytes() const { return read_host_file(path_); }
    // The bytes at this offset of the image file, from that of the volume.
    void patch(uint64_t at, const std::string& bytes) const {
        std::fstream file(path_, std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(static_cast<std::streamoff>(offset_ + at));
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!file) throw std::runtime_error("cannot patch " + path_.string());
    }
    std::string read(uint64_t at, size_t count) const { return bytes().substr(offset_ + at, count); }

    // Where things lie, from the volume's boot sector.
    uint32_t le(uint64_t at, int bytes_wide) const {
        const std::string raw = read(at, static_cast<size_t>(bytes_wide));
        uint32_t value = 0;
        for (int i = bytes_wide - 1; i >= 0; --i)
            value = value << 8 | static_cast<uint8_t>(raw[static_cast<size_t>(i)]);
        return value;
    }
    uint64_t fat_offset() const { return uint64_t{le(14, 2)} * le(11, 2); }
    // The place of the directory entry of that stored name ("HELLO   TXT"),
    // which must be the only one.
    uint64_t entry_offset(const std::string& padded_name) const {
        const std::string all = bytes().substr(offset_);
        const size_t at = all.find(padded_name);
        if (at == std::string::npos || all.find(padded_name, at + 1) != std::string::npos)
            throw std::runtime_error("no single entry " + padded_name);
        return at;
    }
    // FAT12, FAT16 or FAT32's entry of a cluster set to `value`.
    void set_fat_entry(int bits, uint32_t cluster, uint32_t value) const {
        const uint64_t fat = fat_offset();
        if (bits == 12) {
            const uint64_t at = fat + cluster + cluster / 2;
            uint32_t pair = le(at, 2);
            pair = (cluster & 1) != 0 ? (pair & 0x000F) | value << 4 : (pair & 0xF000) | (value & 0x0FFF);
            patch(at, std::string{static_cast<char>(pair & 0xFF), static_cast<char>(pair >> 8)});
            return;
        }
        std::string raw;
        for (int i = 0; i < bits / 8; ++i) raw += static_cast<char>(value >> (8 * i) & 0xFF);
        patch(fat + cluster * static_cast<uint64_t>(bits / 8), raw);
    }

private:
    std::string drive() const {
        return "-i " + quoted(path_.string() + (offset_ != 0 ? "@@" + std::to_string(offset_) : ""));
    }
    std::string mtools(const std::string& command) const {
        return output_of("MTOOLSRC=" + quoted(config_) + " LC_ALL=C.UTF-8 TZ=UTC " + command + " 2>&1");
    }

    // mdir -/ -a: "Directory for ::/GAMES" heads each directory's lines of
    // name (8), extension (3), size or <DIR>, date, time and long name.
    std::vector<Shown> listed(std::map<std::string, std::string>& short_of_long) const {
        std::istringstream lines(mtools("mdir -/ -a " + drive() + " ::/"));
        std::vector<Shown> out;
        std::string dir_short, dir_long;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("Directory for ::/", 0) == 0) {
                dir_long = line.substr(17);
                dir_short = short_of_long.count(dir_long) != 0 ? short_of_long[dir_long] : "";
                continue;
            }
            if (line.size() < 13 || line[8] != ' ' || line.rfind(" ", 0) == 0) continue;
            std::istringstream fields(line.substr(13));
            std::string size, date, time;
            if (!(fields >> size >> date >> time)) continue;
            std::string long_name;
            std::getline(fields, long_name);
            while (!long_name.empty() && long_name.front() == ' ') long_name.erase(0, 1);
            while (!long_name.empty() && long_name.back() == ' ') long_name.pop_back();
            std::string base = line.substr(0, 8), ext = line.substr(9, 3);
            while (!base.empty() && base.back() == ' ') base.pop_back();
            while (!ext.empty() && ext.back() == ' ') ext.pop_back();
            const std::string name = ext.empty() ? base : base + "." + ext;
            if (name == "." || name == "..") continue;
            const std::string shown_long = long_name.empty() ? name : long_name;
            const std::string path = (dir_short.empty() ? "" : dir_short + "\\") + upper(name);
            short_of_long[(dir_long.empty() ? "" : dir_long + "/") + shown_long] = path;
            Shown entry{path, size == "<DIR>", size == "<DIR>" ? 0 : std::stoll(size), date + " " + time, ""};
            out.push_back(entry);
        }
        return out;
    }

    // mattrib -/: the archive, system, hidden and read-only columns, then the
    // path by long names.
    std::map<std::string, std::string> attributes_by_path(
        const std::map<std::string, std::string>& short_of_long) const {
        std::istringstream lines(mtools("mattrib -/ " + drive() + " ::/"));
        std::map<std::string, std::string> out;
        for (std::string line; std::getline(lines, line);) {
            const size_t at = line.find("::/");
            if (at == std::string::npos || at < 8) continue;
            const auto found = short_of_long.find(line.substr(at + 3));
            if (found == short_of_long.end()) continue;
            std::string flags;
            for (const auto& [column, letter] : {std::pair{2, 'A'}, {5, 'S'}, {6, 'H'}, {7, 'R'}})
                if (line[static_cast<size_t>(column)] == letter) flags += letter;
            out[found->second] = flags;
        }
        return out;
    }

    fs::path path_;
    uint64_t offset_ = 0;
    std::string config_;
};

// The tree of every kind of entry: directories at two levels and an empty
// one, a long name and a lower-case one, each attribute, a stamp of its
// own (2001-03-03 11:05:06) and bytes that span clusters.
inline void fill_every_kind(const Image& image) {
    image.mkdir("GAMES");
    image.mkdir("GAMES/DOOM");
    image.mkdir("EMPTY");
    image.put("README.TXT", "read me\r\n", 983'617'506);
    image.put("GAMES/DOOM/DATA.BIN", varied_bytes(5000, 'd'));
    image.put("GAMES/Long Name File.txt", "long");
    image.put("lower.txt", "lower");
    image.put("HIDDEN.SYS", "hidden");
    image.attrib("HIDDEN.SYS", "+h +s");
    image.put("READONLY.DOC", "read only");
    image.attrib("READONLY.DOC", "+r");
    image.put("NOARCH.TXT", "");
    image.attrib("NOARCH.TXT", "-a");
}

// A partition of a hard disk's table, in sectors of 512 bytes.
struct PartitionEntry {
    uint8_t type = 0;
    uint32_t start = 0;
    uint32_t sectors = 0;
};

// A hard disk image: its partition table, written here as a PC's first
// sector has it, and each volume's image copied in at its partition's start.
inline void write_disk(const fs::path& disk, const std::vector<PartitionEntry>& table,
                       const std::vector<std::pair<uint32_t, fs::path>>& volumes, uint32_t total_sectors) {
    std::string mbr(512, '\0');
    for (size_t i = 0; i < table.size(); ++i) {
        const size_t at = 446 + 16 * i;
        mbr[at + 4] = static_cast<char>(table[i].type);
        for (int b = 0; b < 4; ++b) {
            mbr[at + 8 + static_cast<size_t>(b)] = static_cast<char>(table[i].start >> (8 * b) & 0xFF);
            mbr[at + 12 + static_cast<size_t>(b)] = static_cast<char>(table[i].sectors >> (8 * b) & 0xFF);
        }
    }
    mbr[510] = '\x55';
    mbr[511] = '\xAA';
    {
        std::ofstream out(disk, std::ios::binary | std::ios::trunc);
        out << mbr;
    }
    fs::resize_file(disk, uint64_t{total_sectors} * 512);
    for (const auto& [start, volume] : volumes) {
        std::fstream out(disk, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(static_cast<std::streamoff>(uint64_t{start} * 512));
        out << read_host_file(volume);
    }
}

}  // namespace fat_images
