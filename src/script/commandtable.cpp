/*
 * Looks up commands in the CommandWords table by word, by kind or by list index, and fills a
 * command's status pattern with a target and a parameter.
 */
#include "script/commandtable.h"

std::optional<CommandKind> commandFromWord(std::string_view word) {
    for (const auto& command : CommandWords) {
        if (command.word == word) {
            return command.kind;
        }
    }
    return std::nullopt;
}

const CommandWord& commandWord(CommandKind kind) {
    // Indexing by the enum value relies on rowsFollowTheEnum, which is asserted at compile time.
    return CommandWords[static_cast<std::size_t>(kind)];
}

const CommandWord* commandAt(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= CommandWords.size()) {
        return nullptr;
    }
    return &CommandWords[static_cast<std::size_t>(index)];
}

std::string startStatus(CommandKind kind, std::string_view target, std::string_view parameter) {
    const std::string_view pattern = commandWord(kind).startStatus;
    std::string status;
    // One pass, so a "%" in the target or the parameter stays as it is.
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // A "%" followed by anything else, or at the end of the pattern, is copied as it stands.
        // For example, "Copying %t to %p..." with a.txt and b gives "Copying a.txt to b...".
        if (pattern[i] == '%' && i + 1 < pattern.size() &&
            (pattern[i + 1] == 't' || pattern[i + 1] == 'p')) {
            status += pattern[++i] == 't' ? target : parameter;
        } else {
            status += pattern[i];
        }
    }
    return status;
}
