// Key reading for the whole user interface: the two key codes (key_names.h),
// and a queue of scripted keys that read_key takes before the keyboard.
#pragma once

#include <cstdint>

#include "ui/key_names.h"

constexpr int KEY_QUEUE_SIZE = 512;
extern uint16_t key_queue[KEY_QUEUE_SIZE];
extern int16_t key_queue_count;  // keys written, also the next write position
extern int16_t key_queue_next;   // position of the next key to read

// Waits for a key and gives its read_key code; queued keys come first.  The
// argument is ignored (the line editor calls its key source with 0).
uint16_t read_key(int unused = 0);
// Waits for a key on the BIOS keyboard (never the key queue) and gives its
// viewer key code.
uint16_t read_view_key();
// The viewer's code of the key waiting, left to be read; 0 for none.
uint16_t peek_view_key();
int16_t push_key(int16_t code);
uint16_t pop_key();
void clear_key_queue();
// Queued keys not read yet.
int scripted_keys_left();
// 1 when the keyboard holds a key (queued keys do not count).
int key_waiting();
// Whether a person's keyboard gives the keys: false without a terminal,
// where standard input is the NUL device and every key read gives Esc.
bool keyboard_is_console();
