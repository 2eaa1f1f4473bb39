#include "dialogs/scan_mask.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dialogs/mask_test_support.h"

namespace {

// Two masks to start from, so that every field and the flag must change.
const Mask ALL_FILES = {"*.*", "????????", "???", 1};
const Mask SOME_FILES = {"READ*.TXT", "READ????", "TXT", 0};

TEST(ParseMaskTest, AcceptedTextsExpandIntoNameAndExtensionParts) {
    struct Case {
        const char* text;
        const char* name;
        const char* ext;
        int matches_all;
    };
    const Case cases[] = {
        {"*.*", "????????", "???", 1},
        {"*", "????????", "???", 1},
        {"A*.*", "A???????", "???", 0},
        {"READ*.*", "READ????", "???", 0},
        {"*.TXT", "????????", "TXT", 0},
        {".TXT", "????????", "TXT", 0},
        {"README", "README", "???", 0},
        {"README.", "README", "???", 0},
        {"A?C.D", "A?C", "D", 0},
        {"A*B.C*D", "A???????", "C??", 0},
        {"ABCDEFGHIJ.T", "ABCDEFGH", "T", 0},  // the name part is cut, not refused
        {"A.TEXT", "A", "TEX", 0},
        {"A*:", "A???????", "???", 0},  // nothing after a '*' is checked
        {"A.*X", "A", "???", 0},
        {"????????.???", "????????", "???", 1},
        {".", "????????", "???", 1},
        {"!#$%&'()-0@^", "!#$%&'()", "???", 0},
        {"_`{}~.789", "_`{}~", "789", 0},
        {"ABCDEFGH.TXT", "ABCDEFGH", "TXT", 0},  // twelve characters fit exactly
    };
    for (const Mask& start : {ALL_FILES, SOME_FILES}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.text) + " after " + start.text);
            set_mask(start);
            EXPECT_EQ(parse_mask(c.text), 1);
            expect_mask({c.text, c.name, c.ext, c.matches_all});
        }
    }
}

TEST(ParseMaskTest, RefusedTextsChangeNothing) {
    // Longer texts would not fit mask_text; a sanitizer build watches the fields.
    const std::string long_text = "A*." + std::string(200, 'B');
    const char* const refused[] = {
        "",               // empty
        "C:*.*",          // ':' before any '*'
        "A.B.C",          // '.' in the extension
        "A*.B.C",         // the first '.' ends the name part, even after a '*'
        "\\*.*",          // a path
        "A B",            // a blank
        "readme.txt",     // lower case
        "A,B",            // comma
        "A+B.TXT",        // plus
        "A.T:",           // ':' in the extension
        "ABCDEFGHIJKLM",  // 13 characters: mask_text has no room
        "ABCDEFGHIJ.TXT",
        long_text.c_str(),
    };
    for (const Mask& start : {ALL_FILES, SOME_FILES}) {
        for (const char* text : refused) {
            SCOPED_TRACE(std::string("'") + text + "' after " + start.text);
            set_mask(start);
            EXPECT_EQ(parse_mask(text), 0);
            expect_mask(start);
        }
    }
}

}  // namespace
