#include "script/batchitem.h"

std::optional<CommandKind> commandFromWord(std::string_view word) {
    for (const auto& command : CommandWords) {
        if (command.word == word) {
            return command.kind;
        }
    }
    return std::nullopt;
}

const CommandWord& commandWord(CommandKind kind) {
    return CommandWords[static_cast<std::size_t>(kind)];
}
