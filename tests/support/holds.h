// Holds the end-to-end tests' build of koz at chosen moments until the test
// lets it go on (tests/hooks/holds.cpp is the program's side): a directory
// about to be searched ("find", by the end of its DOS path, "\D50\*.*"), a
// file about to be opened for reading ("open", "\ONE.DAT"), a read from
// an offset or beyond ("read", "1048576"; "helper-read" for one made on a
// helper thread, while the main thread goes on drawing its progress), a
// stream's write to its file from an offset or beyond ("write", "65536"),
// the copy of a file's old contents from an offset or beyond ("copy",
// "1048576": a list's backup, or an appended list made beside the old one),
// or a file checked and about to be deleted ("remove", "\\A.TXT").
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "support/test_time.h"

class ProgramHolds {
public:
    struct Point {
        std::string kind;   // "find", "open", "read", "helper-read", "write", "copy" or "remove"
        std::string where;  // the end of the DOS path, or the offset
    };
    explicit ProgramHolds(const std::vector<Point>& points);
    ~ProgramHolds();  // lets the program go on from every moment
    ProgramHolds(const ProgramHolds&) = delete;
    ProgramHolds& operator=(const ProgramHolds&) = delete;

    // For the program's environment.
    std::vector<std::string> env() const;
    // Waits until the program is held at point i (false: it did not come).
    bool wait_held(size_t i, std::chrono::milliseconds timeout = test_time(std::chrono::seconds(60)));
    bool held(size_t i) const;
    void release(size_t i);
    // Each point's state, for a failure's message.
    std::string describe() const;

private:
    std::string file(size_t i) const;
    std::vector<Point> points_;
    std::vector<bool> released_;
    std::string dir_;
};
