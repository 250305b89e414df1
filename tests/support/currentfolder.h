#pragma once
#include <filesystem>
#include <string>

// Makes a folder the current one for the life of the object, so that a name that wrongly
// stands for the current folder acts inside a test's own folder.
class CurrentFolder {
  public:
    explicit CurrentFolder(const std::string& folder) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~CurrentFolder() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

  private:
    std::filesystem::path previous_;
};
