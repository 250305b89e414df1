#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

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
// Kept beside the enum: the table below must have exactly this many rows.
inline constexpr std::size_t CommandCount =
    static_cast<std::size_t>(CommandKind::TextToClipboard) + 1;

// How an older script stored the item's names on its third line.
enum class OlderLayout { None, SplitAtComma, WholeLine };

// What the browse button of the Filename field opens, and what it makes of the choice.
enum class FilenameBrowse {
    Program,     // a file; its folder becomes the working folder
    File,        // a file, taken whole
    Folder,      // a folder
    ProcessName, // a file, of which only the name is kept: processes are named by it
};

// The edit fields an item of the command uses besides Filename (its target) and Delay.
enum class CommandFields {
    TargetOnly,
    TargetAndParameter, // a second path
    Program,            // arguments, Working dir, Priority, Run Mode and Wait
};

struct CommandWord {
    CommandKind kind;
    std::string_view word;       // as shown and compared when an item runs
    std::string_view prefix;     // written before the target on the item's first line
    std::string_view recognised; // upper-case word the reader looks for ("" for "Run")
    OlderLayout olderLayout;
    CommandFields fields;
    FilenameBrowse browse;
    std::string_view browseTitle; // of the folder dialog, for FilenameBrowse::Folder
    // The status line as the item starts: "%t" stands for the target, "%p" for the parameter.
    std::string_view startStatus;

    constexpr bool usesParameter() const { return fields != CommandFields::TargetOnly; }
    constexpr bool usesRunOptions() const { return fields == CommandFields::Program; }
};

// The one registry of commands: every rule that depends on the command reads it, and only the
// code that does an item's work switches over CommandKind (with no default, so the compiler
// names a missed command).
inline constexpr std::array<CommandWord, CommandCount> CommandWords{{
    {CommandKind::Run, "Run", "", "", OlderLayout::None, CommandFields::Program,
     FilenameBrowse::Program, "", "Running %t..."},
    {CommandKind::Copy, "Copy", "Copy ", "COPY", OlderLayout::SplitAtComma,
     CommandFields::TargetAndParameter, FilenameBrowse::File, "", "Copying %t to %p..."},
    {CommandKind::Rename, "Rename", "Rename ", "RENAME", OlderLayout::SplitAtComma,
     CommandFields::TargetAndParameter, FilenameBrowse::File, "", "Renaming %t to %p..."},
    {CommandKind::MakeDir, "MakeDir", "MakeDir ", "MAKEDIR", OlderLayout::WholeLine,
     CommandFields::TargetOnly, FilenameBrowse::File, "", "Creating Directory %t..."},
    {CommandKind::Delete, "Delete", "Delete ", "DELETE", OlderLayout::WholeLine,
     CommandFields::TargetOnly, FilenameBrowse::File, "", "Deleting file(s) %t..."},
    {CommandKind::DelTree, "DelTree", "DelTree ", "DELTREE", OlderLayout::None,
     CommandFields::TargetOnly, FilenameBrowse::Folder, "Select DelTree dir",
     "Deleting directory %t..."},
    {CommandKind::EndProcess, "End Process", "End Process ", "END PROCESS", OlderLayout::None,
     CommandFields::TargetOnly, FilenameBrowse::ProcessName, "", "Ending Process %t..."},
    {CommandKind::KillProcess, "Kill Process", "Kill Process ", "KILL PROCESS", OlderLayout::None,
     CommandFields::TargetOnly, FilenameBrowse::ProcessName, "", "Killing Process %t..."},
    {CommandKind::TextToClipboard, "Text to Clipboard", "Text to Clipboard ", "TEXT TO CLIPBOARD",
     OlderLayout::None, CommandFields::TargetOnly, FilenameBrowse::File, "",
     "Copying text \"%t\" to Clipboard..."},
}};

// A row's place in the table is its command's value, so a command finds its row by index.
constexpr bool rowsFollowTheEnum() {
    for (std::size_t i = 0; i < CommandWords.size(); ++i) {
        if (CommandWords[i].kind != static_cast<CommandKind>(i)) {
            return false;
        }
    }
    return true;
}
static_assert(rowsFollowTheEnum(), "CommandWords must list the commands in CommandKind's order");

// The command of an exact, case-sensitive command word; nullopt for any other text.
std::optional<CommandKind> commandFromWord(std::string_view word);
const CommandWord& commandWord(CommandKind kind);
// The row at a place in the table (the editor's command list); null for any other place.
const CommandWord* commandAt(int index);

// The status line of an item of this command as it starts.
std::string startStatus(CommandKind kind, std::string_view target, std::string_view parameter);
