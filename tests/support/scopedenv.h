/*
 * Sets or removes environment variables for one scope and puts back what was there. Each change
 * first records the variable's current value, read through platform::environmentVariable, then
 * applies the new one through scopedenv_detail::apply. The destructor replays the saved values
 * newest first. A variable changed twice therefore ends with the value it had before the first
 * change. Copying is disabled, so each saved value is restored exactly once.
 */
#pragma once
// Sets or removes environment variables for one scope and puts back what was there.
#include "platform/environment.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace scopedenv_detail {
// The system's own call, so that the program's look-ups (platform::environmentVariable) see it.
void apply(const std::string& name, const std::optional<std::string>& value);
} // namespace scopedenv_detail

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
        // Reverse order matters for repeated names. For X unset, then set to a, then to b, saved_
        // holds (X, none) then (X, a). Restoring a and then removing X leaves it unset, whereas
        // forward order would leave a.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            scopedenv_detail::apply(it->first, it->second);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    // A further change, also undone when the scope ends.
    void set(const std::string& name, const std::optional<std::string>& value) {
        // The old value is saved before the change is applied. An absent variable is saved as
        // nullopt and so is removed again on restore.
        saved_.emplace_back(name, platform::environmentVariable(name));
        scopedenv_detail::apply(name, value);
    }

  private:
    std::vector<Change> saved_;
};

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

inline void scopedenv_detail::apply(const std::string& name,
                                    const std::optional<std::string>& value) {
    // One wide unit per byte is always enough, since UTF-8 never needs more UTF-16 units than
    // bytes. The resize trims the string to the count actually written, which is zero on failure
    // or for empty text.
    const auto wide = [](const std::string& text) {
        std::wstring result(text.size(), L'\0');
        const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                            result.data(), static_cast<int>(result.size()));
        result.resize(static_cast<std::size_t>(n));
        return result;
    };
    ::SetEnvironmentVariableW(wide(name).c_str(), value ? wide(*value).c_str() : nullptr);
}
#else
#include <cstdlib>

inline void scopedenv_detail::apply(const std::string& name,
                                    const std::optional<std::string>& value) {
    // A value overwrites any existing one, and nullopt removes the variable.
    if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name.c_str());
    }
}
#endif
