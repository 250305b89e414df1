#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The commands a batch item can carry, in the order of the editor's command list.
enum class CommandKind {
    Run,
    Copy,
    Rename,
    MakeDir,
    Delete,
    DelTree,
    EndProcess,
    KillProcess,
    TextToClipboard,
};

// How an older script stored the item's names on its third line.
enum class OlderLayout { None, SplitAtComma, WholeLine };

struct CommandWord {
    CommandKind kind;
    std::string_view word;       // as shown and compared when an item runs
    std::string_view prefix;     // written before the target on the item's first line
    std::string_view recognised; // upper-case word the reader looks for ("" for "Run")
    OlderLayout olderLayout;
};

// The one registry of command words.
inline constexpr std::array<CommandWord, 9> CommandWords{{
    {CommandKind::Run, "Run", "", "", OlderLayout::None},
    {CommandKind::Copy, "Copy", "Copy ", "COPY", OlderLayout::SplitAtComma},
    {CommandKind::Rename, "Rename", "Rename ", "RENAME", OlderLayout::SplitAtComma},
    {CommandKind::MakeDir, "MakeDir", "MakeDir ", "MAKEDIR", OlderLayout::WholeLine},
    {CommandKind::Delete, "Delete", "Delete ", "DELETE", OlderLayout::WholeLine},
    {CommandKind::DelTree, "DelTree", "DelTree ", "DELTREE", OlderLayout::None},
    {CommandKind::EndProcess, "End Process", "End Process ", "END PROCESS", OlderLayout::None},
    {CommandKind::KillProcess, "Kill Process", "Kill Process ", "KILL PROCESS", OlderLayout::None},
    {CommandKind::TextToClipboard, "Text to Clipboard", "Text to Clipboard ", "TEXT TO CLIPBOARD",
     OlderLayout::None},
}};

// The command of an exact, case-sensitive command word; nullopt for any other text.
std::optional<CommandKind> commandFromWord(std::string_view word);
const CommandWord& commandWord(CommandKind kind);

inline constexpr std::array<std::string_view, 4> PriorityWords{"Normal", "Idle", "High",
                                                               "RealTime"};

// One action of a batch. Every field is text; the flags Max, Min and Wait are set exactly when
// they hold "X".
struct TBatchItem {
    std::string Command;
    std::string Filename;
    std::string WorkingDir;
    std::string Parameter;
    std::string Priority;
    std::string Max;
    std::string Min;
    std::string Delay;
    std::string Wait;
    bool Enabled = false;

    bool operator==(const TBatchItem&) const = default;
};

inline bool isFlagSet(std::string_view field) {
    return field == "X";
}

// True when a field of the item holds a CR or an LF. A script keeps each field on a line of its
// own, so such an item cannot be stored: the line end would shift every line after it.
bool holdsLineEnd(const TBatchItem& item);

using TBatch = std::vector<TBatchItem>;
