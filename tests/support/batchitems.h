#pragma once
// The one way tests build batch items and script files.
#include "script/batchitem.h"

#include <string>
#include <vector>

// The fields of a test's item; whatever a test does not name is what a new row holds.
struct ItemFields {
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

inline TBatchItem makeItem(const ItemFields& fields) {
    TBatchItem item;
    item.Command = fields.command;
    item.Filename = fields.filename;
    item.Parameter = fields.parameter;
    item.WorkingDir = fields.workingDir;
    item.Delay = fields.delay;
    item.Priority = fields.priority;
    item.Enabled = fields.enabled;
    item.Max = fields.max ? "X" : "";
    item.Min = fields.min ? "X" : "";
    item.Wait = fields.wait ? "X" : "";
    return item;
}

inline TBatch makeBatch(const std::vector<ItemFields>& itemList) {
    TBatch batch;
    for (const auto& fields : itemList) {
        batch.push_back(makeItem(fields));
    }
    return batch;
}

// The text of a script file with these items, spelled out as the format has it (the header,
// then eight lines per item, each ended by CR LF) without the program's own writer.
inline std::string scriptTextOf(const std::vector<ItemFields>& itemList) {
    std::string text = "Tasklane 3.0\r\n";
    for (const auto& fields : itemList) {
        const std::string first = std::string(fields.enabled ? "" : ";") +
                                  (fields.command == "Run" ? "" : fields.command + " ") +
                                  fields.filename;
        for (const std::string& line :
             {first, fields.workingDir, fields.parameter, fields.delay,
              std::string(fields.max ? "X" : ""), std::string(fields.min ? "X" : ""),
              std::string(fields.wait ? "X" : ""), fields.priority}) {
            text += line + "\r\n";
        }
    }
    return text;
}
