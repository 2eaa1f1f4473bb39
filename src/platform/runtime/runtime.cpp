/*
 * Holds the platform layer's shared state in two objects built on first use, and reads the working
 * directory.
 */
#include "platform/runtime/runtime.h"

#include <unistd.h>

#include <cerrno>

#include "platform/runtime/seams.h"

namespace plat {

Runtime& runtime() {
    static Runtime state;
    return state;
}

std::string current_host_directory() {
    std::string buffer(4096, '\0');
    // ERANGE means the path did not fit, so 4096 bytes become 8192 and so on.
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return "";
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    return buffer;
}

Seams& seams() {
    static Seams state;
    return state;
}

}  // namespace plat
