/*
 * The platform starts first and decides the argc koz_main sees.
 */
#include "app/driver.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    argc = platform_start(argc, argv);
    return koz_main(argc, argv);
}
