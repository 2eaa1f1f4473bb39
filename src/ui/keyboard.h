// Key reading for the whole user interface: one code convention, and a
// queue of scripted keys that is read before the keyboard.
#pragma once

#include <cstdint>

// read_key convention: the ASCII code when the key has one, else the BIOS
// scan code times 256.
constexpr uint16_t KEY_ENTER = 13;
constexpr uint16_t KEY_ESC = 27;
constexpr uint16_t KEY_BACKSPACE = 8;
constexpr uint16_t KEY_F1 = 0x3B00;
constexpr uint16_t KEY_F2 = 0x3C00;
constexpr uint16_t KEY_F3 = 0x3D00;
constexpr uint16_t KEY_F4 = 0x3E00;
constexpr uint16_t KEY_F5 = 0x3F00;
constexpr uint16_t KEY_F6 = 0x4000;
constexpr uint16_t KEY_F7 = 0x4100;
constexpr uint16_t KEY_F8 = 0x4200;
constexpr uint16_t KEY_F9 = 0x4300;
constexpr uint16_t KEY_F10 = 0x4400;
constexpr uint16_t KEY_HOME = 0x4700;
constexpr uint16_t KEY_UP = 0x4800;
constexpr uint16_t KEY_PGUP = 0x4900;
constexpr uint16_t KEY_LEFT = 0x4B00;
constexpr uint16_t KEY_RIGHT = 0x4D00;
constexpr uint16_t KEY_END = 0x4F00;
constexpr uint16_t KEY_DOWN = 0x5000;
constexpr uint16_t KEY_PGDN = 0x5100;

constexpr int KEY_QUEUE_SIZE = 512;
extern uint16_t key_queue[KEY_QUEUE_SIZE];
extern int16_t key_queue_count;  // keys written, also the next write position
extern int16_t key_queue_next;   // position of the next key to read

// Waits for a key; queued keys come first.  The argument is ignored (the
// line editor calls its key source with 0).
uint16_t read_key(int unused = 0);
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
