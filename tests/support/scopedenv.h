#pragma once
// Sets or removes environment variables for one scope and puts back what was there.
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ScopedEnv {
  public:
    using Change = std::pair<std::string, std::optional<std::string>>; // nullopt removes it

    ScopedEnv(std::initializer_list<Change> changes) {
        for (const auto& [name, value] : changes) {
            set(name, value);
        }
    }
    ScopedEnv(const std::string& name, const std::optional<std::string>& value) {
        set(name, value);
    }
    ScopedEnv() = default;
    ~ScopedEnv() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            apply(it->first, it->second);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    // A further change, also undone when the scope ends.
    void set(const std::string& name, const std::optional<std::string>& value) {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        apply(name, value);
    }

  private:
    static void apply(const std::string& name, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }

    std::vector<Change> saved_;
};
