#include "run/copyengine.h"

#include "run/progresssink.h"

TFileCopy::TFileCopy() = default;
TFileCopy::~TFileCopy() = default;

void TFileCopy::setSourceFile(const std::string& path) {
    if (path != SourceFile) {
        SourceFile = path;
    }
}

void TFileCopy::setTargetFile(const std::string& path) {
    if (path != TargetFile) {
        TargetFile = path;
    }
}

void TFileCopy::Log(const std::string& line) {
    if (LogToList && LogList != nullptr) {
        LogList->push_back(line);
    }
    ShowMsg(line);
}

void TFileCopy::ShowMsg(const std::string& line) {
    if (ShowProgress && Memo != nullptr) {
        Memo->addMemoLine(line);
    }
}

// The engine itself is not built yet: every copy fails and says so.
void TFileCopy::ExecuteCopy() {
    FailedFiles = 1;
    Log("failed to copy: " + SourceFile);
    ShowMsg("Execution failed :" + SourceFile + " -> " + TargetFile);
}

bool TFileCopy::CopyFiles(const std::string&, const std::string&) { return false; }
bool TFileCopy::CopySingleFile(const std::string&, const std::string&) { return false; }

bool io_CopyFile(const std::string& source, const std::string& target, bool useLog) {
    FileCopier->setLogToList(useLog);
    if (useLog && WorkList != nullptr) {
        WorkList->clear();
    }
    FileCopier->setSourceFile(source);
    FileCopier->setTargetFile(target);
    FileCopier->ExecuteCopy();
    return FileCopier->failedFiles() == 0;
}
