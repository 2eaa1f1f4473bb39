#include "platform/runtime/options.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace plat {

const char* const platform_version_text = "KOZ 2.61\n";

namespace {

// "X=DIR" with a one-character drive name and a directory (or a disk
// image's file, which the drive table tells apart).
bool split_drive_value(std::string_view value, DriveOption& drive) {
    if (value.size() < 3 || value[1] != '=') return false;
    drive.letter = value[0];
    drive.host_dir = std::string(value.substr(2));
    return true;
}

void set_error(PlatformOptions& options, std::string message) {
    if (options.error.empty()) options.error = "koz: " + std::move(message);
}

// An option that takes a value, as "--name VALUE" or "--name=VALUE".
struct Valued {
    bool given = false;      // the argument is this option
    bool has_value = false;  // false: "--name" was the last argument
    std::string_view value;
    int used = 1;  // arguments taken
};

Valued valued_option(std::string_view name, int index, int argc, char** argv) {
    const std::string_view arg = argv[index];
    Valued v;
    if (arg == name) {
        v.given = true;
        v.has_value = index + 1 < argc;
        if (v.has_value) v.value = argv[index + 1], v.used = 2;
    } else if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
        v.given = v.has_value = true;
        v.value = arg.substr(name.size() + 1);
    }
    return v;
}

void take_drive(PlatformOptions& options, const Valued& v) {
    if (!v.has_value) {
        set_error(options, "--drive needs a value: --drive X=DIR");
        return;
    }
    DriveOption drive{};
    drive.option = "--drive " + std::string(v.value);
    if (split_drive_value(v.value, drive)) {
        options.drives.push_back(drive);
    } else {
        set_error(options, drive.option +
                               ": expected a drive letter, '=' and a directory or a disk image (--drive D=/srv/data)");
    }
}

// One host list a run: two would be two answers to one question.
void take_host_list(PlatformOptions& options, std::string_view name, const Valued& v) {
    if (!v.has_value || v.value.empty()) {
        set_error(options, std::string(name) + " needs a file: " + std::string(name) + " FILE");
    } else if (!options.host_list.empty()) {
        set_error(options, "only one --host-list or --host-list0 may be given");
    } else {
        options.host_list = std::string(v.value);
        options.host_list_nul = name == "--host-list0";
    }
}

void take_exclude(PlatformOptions& options, const Valued& v) {
    if (!v.has_value || v.value.empty()) {
        set_error(options, "--exclude needs a pattern: --exclude '*.tmp' or --exclude '*/cache'");
        return;
    }
    options.excludes.emplace_back(v.value);
}

// Bytes, with K, M or G after them for 1024, 1024² and 1024³.
bool parse_size(std::string_view text, int64_t& bytes) {
    int shift = 0;
    if (!text.empty()) {
        switch (text.back()) {
        case 'K':
        case 'k': shift = 10; break;
        case 'M':
        case 'm': shift = 20; break;
        case 'G':
        case 'g': shift = 30; break;
        default: break;
        }
        if (shift != 0) text.remove_suffix(1);
    }
    if (text.empty() || text.size() > 18) return false;
    int64_t number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + (c - '0');
    }
    if (number > (INT64_MAX >> shift)) return false;
    bytes = number << shift;
    return true;
}

void take_min_size(PlatformOptions& options, const Valued& v) {
    int64_t bytes = 0;
    if (v.has_value && parse_size(v.value, bytes)) {
        options.min_size = bytes;
    } else {
        const std::string given = v.has_value ? " " + std::string(v.value) : "";
        set_error(options, "--min-size" + given + ": expected a number of bytes, K, M or G after it (--min-size 4K)");
    }
}

// The answer to the question an existing list file raises, given before
// it is asked: a run with no one at the keyboard has none otherwise.
void take_list_exists(PlatformOptions& options, const Valued& v) {
    const char answer = !v.has_value ? 0 : v.value == "append" ? 'A' : v.value == "write" ? 'W' : 0;
    if (answer == 0) {
        set_error(options, "--list-exists needs append or write: --list-exists=append");
    } else if (options.list_exists != 0) {
        set_error(options, "only one --list-exists may be given");
    } else {
        options.list_exists = answer;
    }
}

// The copy kept is marked in the JSON host list: the rule means nothing
// without one, and the records of --host-list0 have no place for the mark.
void take_keep(PlatformOptions& options, const Valued& v) {
    constexpr std::string_view rules[] = {"first", "oldest", "newest", "shortest"};
    if (!v.has_value) {
        set_error(options, "--keep needs a rule: --keep=first, oldest, newest or shortest");
    } else if (std::find(std::begin(rules), std::end(rules), v.value) == std::end(rules)) {
        set_error(options, "--keep=" + std::string(v.value) + ": expected first, oldest, newest or shortest");
    } else if (!options.keep.empty()) {
        set_error(options, "only one --keep may be given");
    } else {
        options.keep = std::string(v.value);
    }
}

void check_keep(PlatformOptions& options) {
    if (options.keep.empty()) return;
    if (options.host_list.empty()) {
        set_error(options, "--keep marks the copy kept in the host list: give --host-list FILE");
    } else if (options.host_list_nul) {
        set_error(options, "--keep marks copies in --host-list's JSON, not in --host-list0's records");
    }
}

// Handles one "--..." argument; may consume the next one (the value of
// --drive, --host-list, --host-list0, --list-exists, --keep, --exclude or
// --min-size).  Returns the number of arguments used.
int take_one(PlatformOptions& options, int index, int argc, char** argv) {
    std::string_view arg = argv[index];
    if (arg == "--mono") {
        options.mono = true;
    } else if (arg == "--help") {
        options.help = true;
    } else if (arg == "--version") {
        options.version = true;
    } else if (const Valued v = valued_option("--drive", index, argc, argv); v.given) {
        take_drive(options, v);
        return v.used;
    } else if (const Valued exclude = valued_option("--exclude", index, argc, argv); exclude.given) {
        take_exclude(options, exclude);
        return exclude.used;
    } else if (const Valued size = valued_option("--min-size", index, argc, argv); size.given) {
        take_min_size(options, size);
        return size.used;
    } else if (const Valued answer = valued_option("--list-exists", index, argc, argv); answer.given) {
        take_list_exists(options, answer);
        return answer.used;
    } else if (const Valued rule = valued_option("--keep", index, argc, argv); rule.given) {
        take_keep(options, rule);
        return rule.used;
    } else {
        for (std::string_view name : {"--host-list", "--host-list0"}) {
            if (const Valued list = valued_option(name, index, argc, argv); list.given) {
                take_host_list(options, name, list);
                return list.used;
            }
        }
        set_error(options, "unknown option " + std::string(arg) + " (see koz --help)");
    }
    return 1;
}

}  // namespace

PlatformOptions take_platform_options(int& argc, char** argv) {
    PlatformOptions options;
    int kept = 1;
    for (int i = 1; i < argc;) {
        if (std::string_view(argv[i]).starts_with("--")) {
            i += take_one(options, i, argc, argv);
        } else {
            argv[kept++] = argv[i++];
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    check_keep(options);
    return options;
}

}  // namespace plat
