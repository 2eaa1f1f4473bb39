// NAME mode: files are duplicates when their 8.3 names are equal.
#pragma once

void sort_by_name();
void identify_by_name();
