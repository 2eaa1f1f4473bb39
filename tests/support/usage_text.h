// What the program prints on every command-line error: the banner on the
// console before the message, and the usage on standard output.
#pragma once

inline constexpr char expected_banner[] = " KOZ v2.61 - Duplicate file finder.  Copyright (C) KOZ authors";
inline constexpr char expected_usage_text[] =
    "\n\n\nUsage: KOZ [options]\nOptions are:\n\n"
    "  /d=  - Drive letter list. Defaults to current.\n"
    "         Example : KOZ /d=cd\n\n"
    "  /m=  - Scan mode. Defaults to Name.\n"
    "         Exapmle : KOZ /d=cd /m=alias\n\n"
    "  /f=  - Filename mask. Defaults to *.*\n"
    "         Example : KOZ /d=cd /m=alias /f=read*.*\n\n"
    "  /l=  - Output filename. If none, remain in program.\n"
    "         Example : KOZ /d=cd /m=alias /f=read*.* /l=dupes.dup\n\n"
    "         If this option is used, KOZ will scan the disk(s), write the list\n"
    "         and return to DOS.\n\n";
