// Script files from anywhere: the reader never fails on them, reads the same items however the
// file's bytes arrive, agrees with the line parser and with the reader for runs, and what the
// writer makes of the items reads back as the same items. Items of any bytes, too: the writer
// refuses those a script cannot hold, and any it accepts reads back as the same item.
#include "common/textlines.h"
#include "fuzzcheck.h"
#include "script/batchdocument.h"
#include "script/scriptfile.h"

#include <algorithm>
#include <system_error>

namespace {

bool isControl(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

// True when a "Run" target would read back as another command: it starts with a command word
// (any ASCII letter case) that the end of the text or a blank or control character follows.
bool startsWithWord(std::string_view name) {
    return std::any_of(CommandWords.begin(), CommandWords.end(), [name](const CommandWord& w) {
        const auto n = w.recognised.size();
        return n > 0 && name.size() >= n && asciiUpper(name.substr(0, n)) == w.recognised &&
               (name.size() == n || isControl(name[n]));
    });
}

// Items the script format keeps as they are, line ends aside (the writer refuses those). It has
// no quoting: the reader trims the target (only its
// end for a switched-off "Run" item, whose ";" comes first), takes a first line that starts with a
// command word for that command and a leading ";" for a switched- off item, reads an empty last
// line as "Normal", and reads a command word with no target (which the writer writes for an empty
// target) as an older script that kept its names on the third line. An item read from an older
// script may therefore hold what the format cannot.
bool isStorable(const TBatchItem& item) {
    const auto kind = commandFromWord(item.Command);
    const std::string_view name = item.Filename;
    if (!kind || item.Priority.empty() || (!name.empty() && isControl(name.back()))) {
        return false;
    }
    const bool keepsLeadingBlanks = *kind == CommandKind::Run && !item.Enabled;
    if (!name.empty() && isControl(name.front()) && !keepsLeadingBlanks) {
        return false;
    }
    if (*kind == CommandKind::Run) {
        return item.Enabled ? !name.empty() && name.front() != ';' && !startsWithWord(name)
                            : !startsWithWord(name);
    }
    switch (commandWord(*kind).olderLayout) {
    case OlderLayout::SplitAtComma:
        return !name.empty() || item.Parameter.find(',') == std::string::npos;
    case OlderLayout::WholeLine:
        return !name.empty() || item.Parameter.empty();
    case OlderLayout::None:
        return true;
    }
    return true;
}

// What a run is given of the items: the switched-on ones with their rows.
ScriptRun runOf(const TBatch& batch) {
    ScriptRun run{batch.size(), {}};
    for (std::size_t row = 0; row < batch.size(); ++row) {
        if (batch[row].Enabled) {
            run.items.push_back({row, batch[row]});
        }
    }
    return run;
}

// Items made straight of the input's bytes: nine fields each, cut at NUL bytes, in the order of
// the editor's columns. A command field of one byte picks one of the command words, so that most
// items carry a real command; the length of the target decides the tick.
TBatch itemsOfPieces(std::string_view text) {
    const std::vector<std::string> pieces = splitAtNul(text);
    TBatch batch;
    for (std::size_t k = 0; k + BatchFieldCount <= pieces.size(); k += BatchFieldCount) {
        TBatchItem item;
        for (int f = 0; f < BatchFieldCount; ++f) {
            fieldOf(item, static_cast<BatchField>(f)) = pieces[k + static_cast<std::size_t>(f)];
        }
        if (item.Command.size() == 1) {
            const auto pick = static_cast<unsigned char>(item.Command[0]) % CommandWords.size();
            item.Command = std::string(CommandWords[pick].word);
        }
        item.Enabled = item.Filename.size() % 2 == 0;
        batch.push_back(std::move(item));
    }
    return batch;
}

TBatch readBack(const TBatch& batch) {
    TBatch again;
    fuzzCheck(readScriptText(scriptText(batch), again) == ScriptLoadResult::Loaded,
              "a written script reads as a script");
    return again;
}

// The writer never writes what would read back as other items: a line end inside a field would
// end the item early and start items of its own.
void checkItemsOfAnyBytes(std::string_view text) {
    const TBatch made = itemsOfPieces(text);
    if (!scriptCanHold(made)) {
        fuzzCheck(writeScriptFile("/nonexistent-folder/refused.tln", made) ==
                      std::errc::invalid_argument,
                  "the writer refuses items a script cannot hold before it touches a file");
        return;
    }
    if (std::all_of(made.begin(), made.end(), isStorable)) {
        fuzzCheck(readBack(made) == made, "items the writer accepts read back as the same items");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzzBytes(data, size);
    checkItemsOfAnyBytes(text);
    TBatch whole;
    const ScriptLoadResult result = readScriptText(text, whole);
    fuzzCheck(result != ScriptLoadResult::Unreadable, "text in memory is always readable");

    // Short reads cut lines and CR LF pairs at any place.
    TBatch pieces;
    fuzzCheck(readScriptText(text, pieces, 1 + size % 8) == result,
              "a script read in pieces is recognised as when read whole");
    fuzzCheck(pieces == whole, "a script read in pieces gives the items it gives read whole");
    if (result != ScriptLoadResult::Loaded) {
        ScriptRun run;
        fuzzCheck(readScriptTextForRun(text, run) == result,
                  "the run's reader refuses what the editor's reader refuses");
        return 0;
    }
    fuzzCheck(parseScriptLines(splitLineViews(text)) == whole,
              "the file reader and the line parser give the same items");
    ScriptRun run;
    fuzzCheck(readScriptTextForRun(text, run, 1 + size % 5) == ScriptLoadResult::Loaded,
              "a script the editor loads loads for a run");
    fuzzCheck(run == runOf(whole), "a run is given the switched-on items the editor shows");

    // Items the format cannot hold (from an older script) change as they are saved and read
    // again, and each such save makes the script shorter, so they settle: a "Copy" with no
    // source, say, takes its destination's text up to the first comma as its source.
    TBatch batch = whole;
    for (;;) {
        const TBatch again = readBack(batch);
        if (std::all_of(batch.begin(), batch.end(), isStorable)) {
            fuzzCheck(again == batch, "a script read, written and read again gives the same items");
            break;
        }
        fuzzCheck(scriptText(again).size() < scriptText(batch).size(),
                  "saving items the format cannot hold makes the script shorter");
        batch = again;
    }
    return 0;
}
