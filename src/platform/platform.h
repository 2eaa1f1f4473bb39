// Start-up of the platform layer.
//
// platform_start takes the platform's own options off the command line
// before the program sees it (doc/koz.1 tells of each, and makes --help):
//   --drive X=DIR   map drive X: (C to Z) to the host directory DIR; repeatable.
//                   Without it, drive C: is the current directory.
//   --drive X=FILE[,partition=N]
//                   map drive X: to the FAT volume of a disk image file
//   --mono          act as a monochrome adapter
//   --host-list FILE, --host-list0 FILE
//                   write FILE beside each list the program writes, naming
//                   the listed files by their host paths (dos_host_list_);
//                   FILE "-" is standard output, written at the end, and
//                   what the run would print there goes to standard error
//   --list-exists=append|write
//                   the answer to the question a list file that exists
//                   raises (dos_list_exists_answer)
//   --help          print the usage of these and of the program's options, exit 0
//   --version       print the program's name and version, exit 0
// A bad option ends the program with a one-line message on standard error
// and exit code 1, before anything is drawn.  It then tells on standard
// error of each backup that a run killed while writing a list in place left
// behind (dos_left_backup_note), maps the drives, makes the start drive and
// directory current, finds the controlling terminal (running without one
// when there is none), and starts the timer tick and the signal handling:
// Ctrl-C never ends the program, SIGTERM and SIGHUP restore the terminal
// and end it, and a crash leaves the terminal usable.
// Too little memory for all that (or for the timer's thread) ends it with
// a line on standard error and exit code 2.
#pragma once

// Removes the platform options from argv (in place) and returns the new
// argument count; argv[0] stays.
int platform_start(int argc, char** argv);
