// Memory blocks of their own: mapped for each call, unmapped when freed.
#include <sys/mman.h>

#include "platform/dos.h"

void* dos_allocate(size_t bytes) {
    if (bytes == 0) return nullptr;
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

void dos_free(void* block, size_t bytes) {
    if (block != nullptr) munmap(block, bytes);
}
