// The command line over any arguments (and any keys typed at the append or
// write-over question, or no keyboard at all), run headless so that its
// exit is caught: it either returns with the settings and the queued keys
// that the first occurrence of each option asks for, or ends with exit
// code 1 and one of its messages, or, with no keyboard to answer the
// question, with 4 and the question.
// The plain console echoes to standard error: bench/fuzz.sh closes it for
// this target (-close_fd_mask=2), libFuzzer keeps its own reports.
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "core/mask_state_writes.h"
#include "dialogs/scan_mask.h"
#include "fuzz_support.h"
#include "scan/drives.h"
#include "support/usage_text.h"
#include "ui/keyboard.h"

namespace {

const char* const usage_messages[] = {
    "",
    "Syntax error in '/d=' option.",
    "Syntax error in '/f=' option.",
    "Syntax error in '/l=' option.",
    "Syntax error in '/m=' option.",
    "Bad filename mask in '/f=' option.",
    "Bad output filename.",
    "User aborted.",
    "DOS problem... DOS can't find the output file, but KOZ can open it.",
};
constexpr size_t most_arguments = 12;

struct Fixture {
    std::string c, d;
    int stdout_fd = -1;  // standard output goes to this memory file
};

// Drives C: (current: a plain, a read-only and a hidden file, a directory)
// and D:, made once per process.
const Fixture& fixture() {
    static const Fixture made = [] {
        Fixture f;
        const std::string base = fuzz::scratch_directory("command-line");
        f.c = base + "/c";
        f.d = base + "/d";
        fuzz::make_directory(f.c);
        fuzz::make_directory(f.d);
        fuzz::make_directory(f.c + "/adir");
        fuzz::write_host_file(f.c + "/old.log", "old");
        fuzz::write_host_file(f.c + "/ro.log", "ro");
        chmod((f.c + "/ro.log").c_str(), 0444);
        fuzz::write_host_file(f.c + "/.hid", "h");
        fuzz::write_host_file(f.d + "/other.log", "d");
        std::fflush(stdout);
        f.stdout_fd = memfd_create("koz-fuzz-stdout", 0);
        FUZZ_CHECK(f.stdout_fd >= 0 && dup2(f.stdout_fd, STDOUT_FILENO) == STDOUT_FILENO, "stdout to memory");
        return f;
    }();
    return made;
}

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string captured_stdout() {
    std::fflush(stdout);
    std::string text;
    char buffer[4096];
    for (off_t at = 0;;) {
        const ssize_t got = pread(STDOUT_FILENO, buffer, sizeof buffer, at);
        if (got <= 0) break;
        text.append(buffer, static_cast<size_t>(got));
        at += got;
    }
    return text;
}

void clear_stdout() {
    std::fflush(stdout);
    FUZZ_CHECK(ftruncate(STDOUT_FILENO, 0) == 0 && lseek(STDOUT_FILENO, 0, SEEK_SET) == 0, "stdout reset");
}

// A mask parse that leaves the stored mask as it was.
bool mask_accepted(const std::string& value) {
    char text[sizeof mask_text], name[sizeof name_mask], ext[sizeof ext_mask];
    std::memcpy(text, mask_text, sizeof text);
    std::memcpy(name, name_mask, sizeof name);
    std::memcpy(ext, ext_mask, sizeof ext);
    const int matches_all = mask_matches_all;
    const bool accepted = value.size() <= 12 && parse_mask(value.c_str()) == 1;
    std::memcpy(writable::mask_text, text, sizeof text);
    std::memcpy(writable::name_mask, name, sizeof name);
    std::memcpy(writable::ext_mask, ext, sizeof ext);
    writable::mask_matches_all = matches_all;
    return accepted;
}

// What the arguments ask for, read the documented way: the first error
// met in order, else the value of each option's first occurrence.
struct Reading {
    std::optional<std::string> error;   // the usage message
    std::map<char, std::string> first;  // option letter -> value (upper case)
};

Reading read_arguments(const std::vector<std::string>& args) {
    Reading reading;
    for (const std::string& raw : args) {
        // The program gets C strings: an argument ends at its first NUL.
        const std::string arg = upper(raw.substr(0, raw.find('\0')));
        if (arg.empty() || arg[0] != '/' || arg.size() < 2 || std::string("DFLM").find(arg[1]) == std::string::npos) {
            reading.error = "";
            return reading;
        }
        if (arg.size() < 3 || arg[2] != '=') {
            reading.error = std::string("Syntax error in '/") + static_cast<char>(std::tolower(arg[1])) + "=' option.";
            return reading;
        }
        if (reading.first.count(arg[1]) != 0) continue;
        const std::string value = arg.substr(3);
        reading.first[arg[1]] = value;
        if (arg[1] == 'M' && value != "ALIAS" && value != "NAME") {
            reading.error = "Syntax error in '/m=' option.";
            return reading;
        }
        if (arg[1] == 'F' && !mask_accepted(value)) {
            reading.error = "Bad filename mask in '/f=' option.";
            return reading;
        }
    }
    // The name is typed into the list dialog: it must fit its field whole.
    if (reading.first.count('L') != 0) {
        const std::string& name = reading.first.at('L');
        const bool typeable = name.size() <= 56 && std::all_of(name.begin(), name.end(), [](char c) {
                                  return c != '\0' && std::strchr(path_chars, c) != nullptr;
                              });
        if (!typeable) reading.error = "Bad output filename.";
    }
    return reading;
}

struct Outcome {
    std::optional<int> exit_code;
    std::string out, console;
    std::vector<uint16_t> queued;
};

Outcome run(std::vector<std::string> args) {
    args.insert(args.begin(), "KOZ");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    Outcome outcome;
    try {
        parse_command_line(static_cast<int>(args.size()), argv.data());
    } catch (const HeadlessExit& exit) {
        outcome.exit_code = exit.code;
    }
    outcome.out = captured_stdout();
    outcome.console = headless_console_text();
    for (int i = key_queue_next; i < key_queue_count; ++i) outcome.queued.push_back(key_queue[i]);
    return outcome;
}

bool is_usage_message(const std::string& message) {
    return std::find(std::begin(usage_messages), std::end(usage_messages), message) != std::end(usage_messages);
}

bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// An output file of a forbidden kind: "NAME is a Read-only Hidden File."
// and the like on standard output, no usage screen.
bool is_forbidden_kind_report(const Outcome& outcome, const Reading& reading) {
    if (!outcome.console.empty() || reading.first.count('L') == 0) return false;
    std::string rest = outcome.out;
    const std::string head = reading.first.at('L') + " is a";
    if (rest.compare(0, head.size(), head) != 0) return false;
    rest.erase(0, head.size());
    bool attribute_named = false;
    for (const char* attribute : {" Read-only", " Hidden", " System"}) {
        if (rest.rfind(attribute, 0) != 0) continue;
        rest.erase(0, std::strlen(attribute));
        attribute_named = true;
    }
    // A plain file is no forbidden kind.
    return rest == " Directory." || (attribute_named && rest == " File.");
}

// No keyboard to answer for a plain file that exists: the question, and
// the option that answers it on standard error.
void check_unanswered(const Outcome& outcome, const Reading& reading, bool keyboard, const std::string& note) {
    FUZZ_CHECK(!keyboard && !reading.error && reading.first.count('L') != 0, "ended unanswered" + note);
    const std::string question =
        reading.first.at('L') + " already exists.\nEnter 'A' or 'W' to append to or write over the file. \n";
    FUZZ_CHECK(outcome.out == question, "not the question alone" + note);
    FUZZ_CHECK(outcome.console.empty(), "the usage screen for a right command line" + note);
    FUZZ_CHECK(headless_exit_notes().find("--list-exists=append") != std::string::npos, "no word of the answer" + note);
}

void check_exit(const Outcome& outcome, const Reading& reading, bool keyboard, const std::string& note) {
    if (*outcome.exit_code == 4) return check_unanswered(outcome, reading, keyboard, note);
    FUZZ_CHECK(*outcome.exit_code == 1, "exit code " + std::to_string(*outcome.exit_code) + note);
    if (outcome.console.empty()) {
        FUZZ_CHECK(!reading.error && is_forbidden_kind_report(outcome, reading),
                   "ended without the usage screen" + note);
        return;
    }
    FUZZ_CHECK(outcome.console.rfind(expected_banner, 0) == 0, "no banner on the console" + note);
    const std::string message = outcome.console.substr(sizeof expected_banner - 1);
    FUZZ_CHECK(is_usage_message(message), "unknown message '" + message + "'" + note);
    FUZZ_CHECK(ends_with(outcome.out, expected_usage_text), "no usage text on standard output" + note);
    if (reading.error)
        FUZZ_CHECK(message == *reading.error, "message '" + message + "' for '" + *reading.error + "'" + note);
    else FUZZ_CHECK(reading.first.count('L') != 0, "ended over the output file without /l=" + note);
}

std::vector<uint16_t> expected_queue(const Reading& reading, const Outcome& outcome) {
    std::vector<uint16_t> keys;
    if (reading.first.count('M') != 0 && reading.first.at('M') == "ALIAS") keys.push_back(READ_KEY_F4);
    if (reading.first.count('L') == 0) return keys;
    keys.insert(keys.end(), {READ_KEY_F5, READ_KEY_F9});
    for (char c : reading.first.at('L')) keys.push_back(static_cast<unsigned char>(c));
    keys.push_back(READ_KEY_ENTER);
    // An existing file's answer, as it was read from the keyboard.
    if (outcome.out.find(" already exists.\n") != std::string::npos) {
        const uint16_t answer = outcome.queued.size() >= 4 ? outcome.queued[outcome.queued.size() - 4] : 0;
        FUZZ_CHECK(answer == 'A' || answer == 'W', "the question's answer " + std::to_string(answer));
        keys.push_back(answer);
    }
    keys.insert(keys.end(), {READ_KEY_ESC, READ_KEY_ESC, READ_KEY_ESC});
    return keys;
}

void check_return(const Outcome& outcome, const Reading& reading, const std::string& note) {
    FUZZ_CHECK(!reading.error, "returned despite '" + reading.error.value_or("") + "'" + note);
    FUZZ_CHECK(outcome.console.empty(), "console text on a return" + note);
    FUZZ_CHECK(outcome.queued == expected_queue(reading, outcome), "queued keys" + note);
    std::string selected, letters;
    for (int drive = 0; drive < DRIVE_COUNT; ++drive)
        if (DriveTable[drive].flags & DRIVE_SELECTED) selected += static_cast<char>('A' + drive);
    if (reading.first.count('D') != 0)
        for (char c : reading.first.at('D'))
            if (c >= 'A' && c <= 'Z' && letters.find(c) == std::string::npos) letters += c;
    std::sort(letters.begin(), letters.end());
    FUZZ_CHECK(selected == (letters.empty() ? "C" : letters), "selected drives " + selected + note);
    const std::string mask = reading.first.count('F') != 0 ? reading.first.at('F') : "*.*";
    FUZZ_CHECK(mask_text == mask, std::string("mask ") + mask_text + note);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Fixture& f = fixture();
    fuzz::Input input(data, size);
    // The keys typed at the append or write-over question, or no keyboard
    // (bit 7 of the count); then the arguments.
    const uint8_t count = input.byte();
    const bool keyboard = (count & 0x80) == 0;
    std::vector<uint16_t> typed(count % 4);
    for (uint16_t& word : typed) word = input.word();
    const std::vector<std::string> args =
        input.empty() ? std::vector<std::string>{} : fuzz::split(input.all(), '\0', most_arguments);

    HeadlessConfig config{{{'C', f.c}, {'D', f.d}}, f.c, false};
    config.console_keyboard = keyboard;
    const std::string started = headless_start(config);
    FUZZ_CHECK(started.empty(), started);
    clear_key_queue();
    reset_drive_state();
    FUZZ_CHECK(parse_mask("*.*") == 1, "the default mask");
    for (uint16_t word : typed) headless_push_key(word);
    clear_stdout();

    const Reading reading = read_arguments(args);
    const Outcome outcome = run(args);
    std::string note = "\n  arguments:";
    for (const std::string& arg : args) note += " [" + arg + "]";
    note += "\n  stdout: " + outcome.out.substr(0, 300) + "\n  console: " + outcome.console;
    if (outcome.exit_code) check_exit(outcome, reading, keyboard, note);
    else check_return(outcome, reading, note);
    return 0;
}
