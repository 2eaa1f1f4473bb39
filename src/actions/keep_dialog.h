// Alt-T's question, in keep_popup: which copy of each group is kept.
#pragma once

#include <optional>

#include "scan/keep_rule.h"

// Waits for a rule's key: 1 to 4 (first listed, oldest, newest, shortest
// path), or the letter of a drive that holds a listed file.  Any other key
// sounds the error tone; Esc gives nullopt.  The screen is left as it was.
std::optional<KeepChoice> ask_keep_choice();
