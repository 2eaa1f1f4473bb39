// A tiny full-screen program that draws through the text-window kit and the
// console and shows the key word of every key it reads.  The end-to-end
// tests drive it in tmux to prove the platform's terminal, keys and kit.
//   F2  shows or hides an overlapping window
//   PgDn, PgUp  move the view of a tall window
//   F3  sounds a tone through the speaker ports
//   F9  crashes (abort), to show that a crash gives the terminal back
//   Esc shuts the kit down, prints "Demo ended." on the plain terminal, exits 0
#include <unistd.h>

#include <cstdlib>

#include "platform/bios.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "platform/winkit.h"

namespace {

const char frame_chars[] = "\xC4\xB3\xDA\xBF\xD9\xC0\xC2\xB4\xC1\xC3\xC5";

int background, panel, overlay, tall;

void sound_tone(unsigned frequency) {
    unsigned divisor = 1193180 / frequency;
    outp(0x43, 0xB6);
    outp(0x42, static_cast<uint8_t>(divisor & 0xFF));
    outp(0x42, static_cast<uint8_t>(divisor >> 8));
    outp(0x61, inp(0x61) | 3);
    pc_delay_ms(5);
    outp(0x61, inp(0x61) & ~3);
}

void build_screen() {
    win_set_palette(1, 0x1F);
    win_set_palette(2, 0x5E);
    win_set_palette(3, 0x4F);
    win_set_palette(4, 0x70);

    background = win_create(25, 80, 1, 0);
    win_puts_at(background, 0, 0, 4,
                " F2-Overlay  F3-Tone  PgUp/PgDn-View  Esc-Exit                                  ");
    win_printf_at(background, 24, 1, 1, "pid %d", static_cast<int>(getpid()));
    win_show(background, 1, 0);

    panel = win_create(5, 40, 2, 0);
    win_locate(panel, 3, 5);
    win_set_border(panel, 2, frame_chars);
    win_set_title(panel, WIN_TITLE_TOP, WIN_TITLE_CENTRE, 2, " Demo ");
    win_set_title(panel, WIN_TITLE_BOTTOM, WIN_TITLE_CENTRE, 2, "[ Esc quits ]");
    win_puts_at(panel, 0, 1, 2, "Key:");
    win_puts_at(panel, 2, 1, 2, "Box \xDA\xC4\xBF \xB3\xFA\xB3 arrows \x18\x19\x1B\x1A tag \x10");
    win_show(panel, 1, 0);

    tall = win_create(50, 20, 4, 0);
    win_set_view(tall, 5, 20, 0, 0);
    win_locate(tall, 3, 55);
    win_set_border(tall, 4, frame_chars);
    for (int row = 0; row < 50; ++row) win_printf_at(tall, row, 0, 4, "line %02d", row);
    win_show(tall, 1, 0);

    overlay = win_create(3, 20, 3, 0);
    win_locate(overlay, 5, 20);
    win_set_border(overlay, 3, frame_chars);
    win_puts_at(overlay, 1, 2, 3, "Overlay window");

    con_textattr(0x0F);
    con_gotoxy(3, 13);
    con_cprintf("console at %d,%d", 3, 13);
}

}  // namespace

int main(int argc, char** argv) {
    platform_start(argc, argv);
    con_textattr(0x07);
    con_cputs("Starting the kit demo...\r\n");
    if (win_init(-1, 3, 10, 1) != 0) {
        con_cputs("Window unit initialization failure.\r\n");
        dos_exit(1);
    }
    build_screen();

    bool overlay_shown = false;
    int view_top = 0;
    for (;;) {
        uint16_t key = bios_read_key();
        win_printf_at(panel, 0, 6, 2, "0x%04X", key);
        if (key == KEYWORD_ESC) break;
        if (key == 0x3C00) {  // F2
            overlay_shown = !overlay_shown;
            if (overlay_shown) win_show(overlay, 1, 0);
            else win_hide(overlay);
        } else if (key == 0x3D00) {  // F3
            sound_tone(2000);
        } else if (key == 0x4300) {  // F9
            std::abort();
        } else if (key == KEYWORD_PGDN || key == KEYWORD_PGUP) {
            view_top += key == KEYWORD_PGDN ? 5 : -5;
            if (view_top < 0) view_top = 0;
            if (view_top > 45) view_top = 45;
            win_scroll_view_to(tall, view_top, 0);
        }
    }
    win_shutdown();
    con_textattr(0x1F);
    con_cputs("Demo ended.");
    con_textattr(0x07);
    con_cputs("\r\n");
    dos_exit(0);
}
