#include "app/program.h"

#include <cstdio>

#include "platform/dos.h"

// The full-screen program arrives with the program driver; until then koz
// only proves that the platform starts and maps its drives.
int koz_main(int, char**) {
    char cwd[81];
    if (dos_getcwd(cwd, sizeof cwd) != 0) cwd[0] = '\0';
    std::printf("KOZ 2.61: platform ready, start directory %s\n", cwd);
    dos_exit(0);
}
