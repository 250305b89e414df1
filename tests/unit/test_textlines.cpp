#include "common/textlines.h"

#include <gtest/gtest.h>

TEST(SplitLines, EveryLineEndCounts) {
    EXPECT_EQ(splitLines("a\r\nb\rc\nd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(splitLines("a\n\nb\r\n"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_TRUE(splitLines("").empty());
    EXPECT_EQ(splitLines("\r\n"), (std::vector<std::string>{""}));
    EXPECT_EQ(splitLines("\n\r"), (std::vector<std::string>{"", ""}));
}
