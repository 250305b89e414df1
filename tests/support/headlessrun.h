#pragma once
#include "support/batchitems.h"
#include "support/process.h"
#include "support/tempdir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// A headless run of the program on a batch in a work folder with "src" and "dst" in it. The run
// has a home of its own, so the user's settings are never read or written.
class HeadlessRunTest : public testing::Test {
  protected:
    void SetUp() override {
        env = headlessEnvironment();
        env["HOME"] = home.path();
        env["XDG_CONFIG_HOME"] = home / "config";
        std::filesystem::create_directory(work / "src");
        std::filesystem::create_directory(work / "dst");
    }
    // The batch as work/job.tln; returns its path.
    std::string writeScript(const std::vector<ItemFields>& items) {
        writeFile(work / "job.tln", scriptTextOf(items));
        return work / "job.tln";
    }

    TempDir work, home;
    Environment env;
};
