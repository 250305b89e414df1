// Finding the help pages beside the program and in the installed share folder.
#include "common/data.h"
#include "shell/helppages.h"
#include "support/tempdir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// The pages a help folder holds in these tests.
void writePages(const std::string& folder) {
    // Creates the folder and its parents; each page then holds only a doctype line.
    fs::create_directories(folder);
    for (const char* page :
         {"index.html", "createbatchfiles.htm", "tasklanestatus.htm", "ourotherproducts.htm"}) {
        writeFile(folder + "/" + page, "<!DOCTYPE html>\n");
    }
}

// ProgramDir is shared by the whole program: each test sets its own and puts the old one back.
class HelpPages : public testing::Test {
  protected:
    void SetUp() override { savedProgramDir_ = ProgramDir; }
    void TearDown() override { ProgramDir = savedProgramDir_; }

    // A fresh temporary root per test; every ProgramDir and help folder in these tests lives under
    // it.
    TempDir root;

  private:
    std::string savedProgramDir_;
};

struct TopicCase {
    std::string topic;
    std::string page; // the file expected in the help folder; empty = no page
};

// Only "" reaches index.html. A bare page name gets ".htm" added, and a name already ending in
// ".htm" is taken as it is. Other case, doubled extensions, paths and "index" itself all give
// nothing.
const TopicCase topicCases[] = {
    {"", "index.html"},
    {"createbatchfiles", "createbatchfiles.htm"},
    {"tasklanestatus", "tasklanestatus.htm"},
    {"ourotherproducts", "ourotherproducts.htm"},
    {"tasklanestatus.htm", "tasklanestatus.htm"},
    {"missing", ""},
    {"index", ""},
    {"index.html", ""},
    {"TaskLaneStatus", ""},
    {"tasklanestatus.HTM", ""},
    {"createbatchfiles.htm.htm", ""},
    {"../help/createbatchfiles", ""},
    {"/etc/passwd", ""},
};

void expectTopics(const std::string& folder) {
    for (const auto& c : topicCases) {
        // The expected path is the folder, which ends in '/', plus the page, or empty when no page
        // is expected.
        const std::string expected = c.page.empty() ? std::string() : folder + c.page;
        EXPECT_EQ(HelpPagePath(c.topic), expected) << "topic \"" << c.topic << "\"";
    }
}

} // namespace

TEST_F(HelpPages, BesideTheProgram) {
    writePages(root / "program/help");
    ProgramDir = root / "program/";
    // The folder comes back with a trailing '/', built from ProgramDir as given.
    EXPECT_EQ(HelpFolder(), root / "program/help/");
    expectTopics(root / "program/help/");
}

TEST_F(HelpPages, InstalledLayout) {
    // <prefix>/lib/tasklane/tasklane and <prefix>/share/tasklane/help/
    fs::create_directories(root / "usr/lib/tasklane");
    writePages(root / "usr/share/tasklane/help");
    ProgramDir = root / "usr/lib/tasklane/";
    // Here the expected folder is built from the canonical temporary root, so the installed share
    // folder is reported with links in the root resolved.
    const std::string folder = fs::canonical(root.path()).string() + "/usr/share/tasklane/help/";
    EXPECT_EQ(HelpFolder(), folder);
    expectTopics(folder);
}

TEST_F(HelpPages, TheFolderBesideTheProgramComesFirst) {
    fs::create_directories(root / "usr/lib/tasklane/help");
    // Beside the program only index.html exists, and that is enough for that folder to be chosen
    // over the complete share folder.
    writeFile(root / "usr/lib/tasklane/help/index.html", "beside");
    writePages(root / "usr/share/tasklane/help");
    ProgramDir = root / "usr/lib/tasklane/";
    EXPECT_EQ(HelpFolder(), root / "usr/lib/tasklane/help/");
    EXPECT_EQ(HelpPagePath(""), root / "usr/lib/tasklane/help/index.html");
    // No fallback page by page: a page missing beside the program is missing.
    EXPECT_EQ(HelpPagePath("tasklanestatus"), "");
}

TEST_F(HelpPages, NoPagesAnywhere) {
    fs::create_directories(root / "usr/lib/tasklane");
    ProgramDir = root / "usr/lib/tasklane/";
    EXPECT_EQ(HelpFolder(), "");
    for (const auto& c : topicCases) {
        EXPECT_EQ(HelpPagePath(c.topic), "") << "topic \"" << c.topic << "\"";
    }
}

TEST_F(HelpPages, AFileNamedHelpIsNoFolder) {
    fs::create_directories(root / "program");
    // A plain file named help is not taken as the folder.
    writeFile(root / "program/help", "not a folder");
    ProgramDir = root / "program/";
    EXPECT_EQ(HelpFolder(), "");
    EXPECT_EQ(HelpPagePath(""), "");
}

TEST_F(HelpPages, AFolderNamedLikeAPageIsNoPage) {
    writePages(root / "program/help");
    // A folder named sub.htm is not a page, whether it is asked for as "sub" or as "sub.htm".
    fs::create_directories(root / "program/help/sub.htm");
    ProgramDir = root / "program/";
    EXPECT_EQ(HelpPagePath("sub"), "");
    EXPECT_EQ(HelpPagePath("sub.htm"), "");
}

TEST_F(HelpPages, LinkedFoldersAndPagesAreFollowed) {
    writePages(root / "pages");
    fs::create_directories(root / "program");
    // The reported path keeps the link's name, not the folder it points to.
    fs::create_directory_symlink(root / "pages", root / "program/help");
    ProgramDir = root / "program/";
    EXPECT_EQ(HelpFolder(), root / "program/help/");
    EXPECT_EQ(HelpPagePath("ourotherproducts"), root / "program/help/ourotherproducts.htm");
}

TEST_F(HelpPages, NoProgramFolderNoPages) {
    ProgramDir.clear();
    EXPECT_EQ(HelpFolder(), "");
    EXPECT_EQ(HelpPagePath(""), "");
}

TEST_F(HelpPages, TheBuiltProgramFindsItsPages) {
    // ProgramDir carries its trailing '/', as in every test here.
    ProgramDir = std::string(TASKLANE_TEST_HELPERS) + "/";
    const std::string folder = std::string(TASKLANE_TEST_HELPERS) + "/help/";
    EXPECT_EQ(HelpFolder(), folder);
    EXPECT_EQ(HelpPagePath(""), folder + "index.html");
    EXPECT_EQ(HelpPagePath("createbatchfiles"), folder + "createbatchfiles.htm");
    EXPECT_EQ(HelpPagePath("tasklanestatus"), folder + "tasklanestatus.htm");
    EXPECT_EQ(HelpPagePath("ourotherproducts"), folder + "ourotherproducts.htm");
}
