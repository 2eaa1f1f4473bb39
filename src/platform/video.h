// Text-mode video memory: two screens of 80 x 25 cells, the colour one at
// segment 0xB800 and the monochrome one at 0xB000.  A cell is two bytes, the
// code page 437 character first and the attribute byte second, 160 bytes per
// row, so the cell at 0-based (row, col) lies at byte offset row*160 + col*2.
// The terminal shows the screen of the adapter in use; writes to the other
// stay unseen, as on a PC.
#pragma once

#include <cstdint>

constexpr uint16_t COLOR_TEXT_SEGMENT = 0xB800;
constexpr uint16_t MONO_TEXT_SEGMENT = 0xB000;
constexpr int SCREEN_ROWS = 25;
constexpr int SCREEN_COLS = 80;
constexpr int SCREEN_ROW_BYTES = SCREEN_COLS * 2;
constexpr int SCREEN_BYTES = SCREEN_ROWS * SCREEN_ROW_BYTES;

// The 4000 bytes of the text screen at that segment; nullptr for any other
// segment.  Programs write cells here directly.
uint8_t* video_memory(uint16_t segment);

// The terminal shows video memory before every key wait and, while the
// program is busy, about every 50 ms: at the console's and the text
// windows' writes and at keyboard polls.  A program that writes cells
// straight into video memory calls this after such a write, so that they
// are seen while it reads no key.  Costs a clock read when nothing is due;
// the terminal is the main thread's, so other threads' calls do nothing.
void video_memory_written();
