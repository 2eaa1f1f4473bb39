// The program's entry, called by main once the platform has started.
#pragma once

int koz_main(int argc, char** argv);
