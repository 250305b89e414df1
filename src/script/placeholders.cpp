#include "script/placeholders.h"

#include "common/data.h"
#include "common/textlines.h"
#include "platform/environment.h"
#include "settings/registry.h"

#include <cstdio>

namespace {

std::string twoDigits(int value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", value % 100);
    return buffer;
}

std::string fourDigits(int value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d", value);
    return buffer;
}

// The environment cannot hold a name with "=" or NUL in it; looking one up would find the
// wrong variable ("A=B" would match the entry "A=B=..." of variable A).
bool isVariableName(std::string_view name) {
    return !name.empty() &&
           name.find_first_of(std::string_view("=\0", 2)) == std::string_view::npos;
}

} // namespace

std::string expandPlaceholdersAt(const std::string& text, const platform::LocalTime& now,
                                 const std::vector<std::string>& arguments) {
    // The order matters: each step works on the result of the one before.
    const std::pair<std::string_view, std::string> dateTokens[] = {
        {"%yyyy%", fourDigits(now.year)}, {"%yy%", twoDigits(now.year)},
        {"%mm%", twoDigits(now.month)},   {"%mmm%", now.shortMonthName},
        {"%ddd%", now.shortDayName},      {"%dd%", twoDigits(now.day)},
        {"%hh%", twoDigits(now.hour)},    {"%nn%", twoDigits(now.minute)},
        {"%ss%", twoDigits(now.second)},
    };
    std::string result = text;
    for (const auto& [token, value] : dateTokens) {
        if (result.find('%') == std::string::npos) {
            return result;
        }
        result = replaceAllIgnoreCase(result, token, value);
    }
    // Arguments 1 and 2 are the switch and the script; %1% stands for the third.
    for (std::size_t i = 2; i < arguments.size(); ++i) {
        const std::string token = "%" + std::to_string(i - 1) + "%";
        result = replaceAllIgnoreCase(result, token, arguments[i]);
    }
    return result;
}

std::string ExpandPlaceholders(const std::string& text) {
    if (text.find('%') == std::string::npos) {
        return text;
    }
    return expandPlaceholdersAt(text, platform::localTimeNow(), CommandLineArgs);
}

std::string expandEnvironmentVariables(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto open = text.find('%', i);
        if (open == std::string_view::npos) {
            break;
        }
        const auto close = text.find('%', open + 1);
        if (close == std::string_view::npos) {
            break;
        }
        out.append(text.substr(i, open - i));
        const std::string name(text.substr(open + 1, close - open - 1));
        const auto value =
            isVariableName(name) ? platform::environmentVariable(name) : std::nullopt;
        if (value) {
            out += *value;
            i = close + 1;
        } else {
            // An unknown name stays as written; its closing "%" may open the next token.
            out.append(text.substr(open, close - open));
            i = close;
        }
    }
    out.append(text.substr(std::min(i, text.size())));
    return out;
}

std::string ExpandEnvironment(const std::string& text) {
    std::string result = replaceAllIgnoreCase(text, "%programfiles%", ProgramFilesDir);
    result = replaceAllIgnoreCase(result, "%program files%", ProgramFilesDir);
    return trimControl(expandEnvironmentVariables(result));
}
