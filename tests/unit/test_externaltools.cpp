// The table of the system's programs the tests start agrees with what the test command installs.
#include "support/externaltools.h"
#include "support/tempdir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace {

// Every file these tests read is under this folder, so they check the scripts of the source tree
// themselves.
const std::string SourceDir = TASKLANE_SOURCE_DIR;

std::string fileText(const std::string& path) {
    // A file that cannot be opened reads as empty text, so a missing script shows up as no match
    // or an empty list rather than a throw.
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The package lists scripts/test.sh asks scripts/setup.sh to install ("--packages a,b,c").
std::vector<std::string> audiencesOfTheTestCommand() {
    std::smatch match;
    const std::string script = fileText(SourceDir + "/scripts/test.sh");
    // Only the first "--packages" in the script counts, and its words are lowercase letters and
    // commas; "--packages build,test" captures "build,test". With no match the list is empty, and
    // the superset assertion below stops the test.
    if (!std::regex_search(script, match, std::regex("--packages ([a-z,]+)"))) {
        return {};
    }
    std::vector<std::string> audiences;
    std::stringstream words(match[1].str());
    // Splits on commas: "build,test" gives "build" then "test"; two commas in a row would give an
    // empty word.
    for (std::string word; std::getline(words, word, ',');) {
        audiences.push_back(word);
    }
    return audiences;
}

// The packages of one list: the first word of each line, comments and blank lines left out.
std::set<std::string> packagesOf(const std::string& audience) {
    std::set<std::string> packages;
    std::ifstream in(SourceDir + "/scripts/packages/" + audience + ".txt");
    for (std::string line; std::getline(in, line);) {
        // Everything from the first '#' is cut; a line without one stays whole, since substr up to
        // npos keeps the rest.
        line = line.substr(0, line.find('#'));
        std::stringstream words(line);
        // Reading a word skips leading blanks, so "  imagemagick  # for import" gives
        // "imagemagick", and a blank or comment-only line adds nothing.
        if (std::string first; words >> first) {
            packages.insert(first);
        }
    }
    return packages;
}

} // namespace

TEST(ExternalTools, TheTestCommandInstallsEveryToolsPackage) {
    const std::vector<std::string> audiences = audiencesOfTheTestCommand();
    // Stops here rather than checking every tool against too few lists.
    ASSERT_THAT(audiences, testing::IsSupersetOf({"build", "test"}));
    std::set<std::string> installed;
    for (const std::string& audience : audiences) {
        const std::set<std::string> packages = packagesOf(audience);
        // An empty set means the list file is missing or holds only comments.
        EXPECT_FALSE(packages.empty()) << "scripts/packages/" << audience << ".txt";
        installed.insert(packages.begin(), packages.end());
    }
    for (const ExternalTool& tool : externalTools()) {
        EXPECT_TRUE(installed.count(std::string(tool.package)))
            << tool.program << ": its package " << tool.package
            << " is in no list that scripts/test.sh installs";
    }
}

TEST(ExternalTools, EveryToolIsInstalled) {
    for (const ExternalTool& tool : externalTools()) {
        try {
            // Each missing tool is reported on its own and the loop goes on to the rest.
            toolPath(tool.program);
        } catch (const MissingTool& missing) {
            ADD_FAILURE() << missing.what();
        }
    }
}

TEST(ExternalTools, AMissingToolNamesItsPackageInOneLine) {
    const TempDir empty;
    try {
        // Only the empty folder is searched, so "import" is never found and the message must name
        // its package from the table.
        toolPath("import", {empty.path()});
        FAIL() << "an empty folder has no import";
    } catch (const MissingTool& missing) {
        EXPECT_STREQ(missing.what(), "import is missing: install the Debian package imagemagick "
                                     "(scripts/setup.sh installs it)");
    }
}

TEST(ExternalTools, AToolOutsideTheTableIsRefused) {
    try {
        // "true" is refused because the table does not list it, whether or not the system has it.
        toolPath("true");
        FAIL() << "true is not in the table";
    } catch (const MissingTool& missing) {
        EXPECT_THAT(missing.what(), testing::StartsWith("true is not in the table of "
                                                        "tests/support/externaltools.cpp"));
    }
}
