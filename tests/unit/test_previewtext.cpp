// The preview's text, made from its items alone: nothing of the system is asked.
#include "run/preview.h"

#include <gtest/gtest.h>

// Rows count from zero in the items and print one higher, so row 0 is Item 1 and row 3 is Item 4.
// A delay adds "(after N ms)" to the heading, and unlisted adds a closing "... and N more" line.
// An empty line separates blocks, with none after the last.
TEST(PreviewText, OneBlockPerItemWithItsRowNumber) {
    ItemPreview copy;
    copy.row = 0;
    copy.command = "Copy";
    copy.target = "/a/*";
    copy.action = "would copy 1 file";
    copy.lines = {"/a/x -> /b/x"};
    copy.unlisted = 2;
    ItemPreview clip;
    clip.row = 3;
    clip.command = "Text to Clipboard";
    clip.target = "hi";
    clip.delay = 500;
    clip.action = "would put this text on the clipboard";
    clip.lines = {"hi"};
    EXPECT_EQ(PreviewText({copy, clip}), "Item 1: Copy /a/*\n"
                                         "  would copy 1 file\n"
                                         "    /a/x -> /b/x\n"
                                         "    ... and 2 more\n"
                                         "\n"
                                         "Item 4: Text to Clipboard hi (after 500 ms)\n"
                                         "  would put this text on the clipboard\n"
                                         "    hi\n");
    // With no items the text is this one sentence instead of blocks.
    EXPECT_EQ(PreviewText({}), "No item is switched on: nothing would run.\n");
}
