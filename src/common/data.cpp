/*
 * Defines the program's start-up globals, shared flags and shared objects, creates and frees those
 * objects, and maps the fixed message codes to their texts. data_GetMem must run before anything
 * uses WorkList, FileCopier or TheClipboard, and it ties the copier's log to WorkList.
 * data_FreeMem resets the objects in the reverse of their making. The show functions do nothing
 * while Messages is unset, and so does the critical error in data_GetMem.
 */
#include "common/data.h"

#include "common/clipboard.h"
#include "common/messagesink.h"
#include "common/textlines.h"
#include "run/copyengine.h"
#include "settings/config.h"

#include <cstdlib>
#include <new>

std::string ProgramDir;
std::string DesktopDir;
std::string StartupDir;
std::string StartupFile;
bool ExecuteMode = false;
bool EditMode = false;
bool CountFailedPrograms = false;
std::vector<std::string> CommandLineArgs;

std::atomic<bool> StopRequested{false};
std::atomic<bool> Closing{false};

// Defined in this order so that the exit frees them in reverse, as data_FreeMem does.
std::unique_ptr<TStringList> WorkList;
std::unique_ptr<TFileCopy> FileCopier;
std::unique_ptr<TClipboard> TheClipboard;

MessageSink* Messages = nullptr;
EventPump* Pump = nullptr;

void data_GetMem() {
    try {
        WorkList = std::make_unique<TStringList>();
        FileCopier = std::make_unique<TFileCopy>();
    } catch (const std::bad_alloc&) {
        // Messages may not be set this early, in which case the message is skipped; std::_Exit
        // ends the process at once, running no destructors and no atexit handlers.
        if (Messages != nullptr) {
            Messages->showPlain("Critical Error #1!");
        }
        std::_Exit(0);
    }
    // The copier logs into WorkList; the pointer stays good because data_FreeMem resets WorkList
    // only after the copier.
    FileCopier->setLogList(WorkList.get());
    Config.Modified = false;
    Config.ItemCopied = false;
    Config.Filling = false;
    TheClipboard = std::make_unique<TClipboard>();
}

void data_FreeMem() {
    TheClipboard.reset();
    FileCopier.reset();
    WorkList.reset();
}

std::string data_ErrorText(int code) {
    switch (code) {
    case 1:
        return "Load Error - file probably in use!";
    case 2:
        return "Load Error - this is not a Tasklane file!";
    case 3:
        return "Save Error - file in use, no write rights or invalid filename!";
    case 4:
        return "Rename Error - file not found or in use!";
    case 5:
        return "MakeDir Error - directory probably already exists!";
    case 6:
        return "Delete Error - at least one file could not be deleted!";
    case 7:
        return "Process not found or access denied!";
    case 8:
        return "Load Error - the file is larger than 256 MiB!";
    default:
        return "";
    }
}

std::string data_InfoText(int code) {
    switch (code) {
    case 0:
        // Information 0 is the work list's lines joined with CR LF, each line ending in one;
        // before data_GetMem it is empty.
        return WorkList != nullptr ? joinLinesCrLf(*WorkList) : std::string();
    case 1:
        return "Tln file type association has been created!";
    default:
        return "";
    }
}

void data_ShowError(int code) {
    if (Messages != nullptr) {
        Messages->showError(data_ErrorText(code));
    }
}

void data_ShowInfo(int code) {
    if (Messages != nullptr) {
        Messages->showInformation(data_InfoText(code));
    }
}
