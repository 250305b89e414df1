#include "script/batchitem.h"

#include "common/textlines.h"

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

bool holdsLineEnd(const TBatchItem& item) {
    for (const std::string* field :
         {&item.Command, &item.Filename, &item.WorkingDir, &item.Parameter, &item.Priority,
          &item.Max, &item.Min, &item.Delay, &item.Wait}) {
        if (hasLineEnd(*field)) {
            return true;
        }
    }
    return false;
}
