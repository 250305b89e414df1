#pragma once
// The one way tests build batch items and script files.
#include "script/batchitem.h"

#include <string>
#include <vector>

// The fields of a test's item; whatever a test does not name is what a new row holds.
struct ItemSpec {
    std::string command = "Run";
    std::string filename;
    std::string parameter;
    std::string workingDir;
    std::string delay = "0";
    std::string priority = "Normal";
    bool enabled = true;
    bool max = false;
    bool min = false;
    bool wait = false;
};

inline TBatchItem makeItem(const ItemSpec& spec) {
    TBatchItem item;
    item.Command = spec.command;
    item.Filename = spec.filename;
    item.Parameter = spec.parameter;
    item.WorkingDir = spec.workingDir;
    item.Delay = spec.delay;
    item.Priority = spec.priority;
    item.Enabled = spec.enabled;
    item.Max = spec.max ? "X" : "";
    item.Min = spec.min ? "X" : "";
    item.Wait = spec.wait ? "X" : "";
    return item;
}

inline TBatch makeBatch(const std::vector<ItemSpec>& specs) {
    TBatch batch;
    for (const auto& spec : specs) {
        batch.push_back(makeItem(spec));
    }
    return batch;
}

// The text of a script file with these items, spelled out as the format has it (the header,
// then eight lines per item, each ended by CR LF) without the program's own writer.
inline std::string scriptTextOf(const std::vector<ItemSpec>& specs) {
    std::string text = "Tasklane 3.0\r\n";
    for (const auto& spec : specs) {
        const std::string first = std::string(spec.enabled ? "" : ";") +
                                  (spec.command == "Run" ? "" : spec.command + " ") + spec.filename;
        for (const std::string& line :
             {first, spec.workingDir, spec.parameter, spec.delay, std::string(spec.max ? "X" : ""),
              std::string(spec.min ? "X" : ""), std::string(spec.wait ? "X" : ""), spec.priority}) {
            text += line + "\r\n";
        }
    }
    return text;
}
