// The system's clipboard as "Text to Clipboard" uses it, read back as another program reads it.
// The tests of this suite share the one clipboard, so CTest runs them one at a time.
#include "platform/clipboardholder.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/win32/text_win32.h"

#include "support/batchitems.h"
#include "support/commandrun_win32.h"
#include "support/tempdir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <thread>
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

// The clipboard opened by the calling thread, as another program opens it to read or to hold
// it; closed at the end of the scope.
class ClipboardOpen {
  public:
    ClipboardOpen() : open_(::OpenClipboard(nullptr) != FALSE) {}
    ~ClipboardOpen() {
        if (open_) {
            ::CloseClipboard();
        }
    }
    ClipboardOpen(const ClipboardOpen&) = delete;
    ClipboardOpen& operator=(const ClipboardOpen&) = delete;
    bool isOpen() const { return open_; }

  private:
    bool open_;
};

// The clipboard's text as another program reads it; nothing when it holds no text.
std::optional<std::wstring> clipboardText() {
    const ClipboardOpen clipboard;
    if (!clipboard.isOpen()) {
        ADD_FAILURE() << "the clipboard could not be opened to read it: " << ::GetLastError();
        return std::nullopt;
    }
    const HANDLE data = ::GetClipboardData(CF_UNICODETEXT);
    const auto* chars = data == nullptr ? nullptr : static_cast<const wchar_t*>(::GlobalLock(data));
    if (chars == nullptr) {
        return std::nullopt;
    }
    std::wstring text = chars;
    ::GlobalUnlock(data);
    return text;
}

// Holds the clipboard open on a thread of its own, as a program busy with it does, until
// released or until `longest` has passed.
class ClipboardHolder {
  public:
    explicit ClipboardHolder(std::chrono::milliseconds longest) {
        std::promise<void> opened;
        std::future<void> isOpen = opened.get_future();
        thread_ = std::thread([this, longest, opened = std::move(opened)]() mutable {
            const ClipboardOpen clipboard;
            held_ = clipboard.isOpen();
            opened.set_value();
            release_.wait_for(longest);
        });
        isOpen.wait();
    }
    ~ClipboardHolder() {
        released_.set_value();
        thread_.join();
    }
    ClipboardHolder(const ClipboardHolder&) = delete;
    ClipboardHolder& operator=(const ClipboardHolder&) = delete;
    bool held() const { return held_; }

  private:
    std::promise<void> released_;
    std::shared_future<void> release_ = released_.get_future().share();
    bool held_ = false;
    std::thread thread_;
};

struct ClipboardCase {
    const char* name;
    std::string text;
    std::wstring expected;
};

class Win32Clipboard : public ::testing::TestWithParam<ClipboardCase> {};

TEST_P(Win32Clipboard, OtherProgramsReadTheTextAsWritten) {
    std::string detail;
    ASSERT_EQ(platform::putTextOnClipboard(GetParam().text, detail),
              platform::ClipboardResult::Done)
        << detail;
    EXPECT_EQ(clipboardText(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, Win32Clipboard,
                         ::testing::Values(ClipboardCase{"Plain", "plain text", L"plain text"},
                                           // "café €", "中": two and three bytes of UTF-8
                                           ClipboardCase{"Utf8",
                                                         "caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD",
                                                         L"caf\u00e9 \u20ac \u4e2d"},
                                           ClipboardCase{"Empty", "", L""},
                                           ClipboardCase{"Blanks", "  a\tb  ", L"  a\tb  "}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Win32ClipboardBusy, ClipboardHeldForAMomentIsAskedAgain) {
    std::string detail;
    {
        const ClipboardHolder other(150ms);
        ASSERT_TRUE(other.held());
        std::thread([&] {
            EXPECT_EQ(platform::putTextOnClipboard("after the wait", detail),
                      platform::ClipboardResult::Done)
                << detail;
        }).join();
    }
    EXPECT_EQ(clipboardText(), L"after the wait");
}

TEST(Win32ClipboardBusy, ClipboardHeldLongerFailsWithTheReasonAndKeepsItsText) {
    std::string detail;
    ASSERT_EQ(platform::putTextOnClipboard("before", detail), platform::ClipboardResult::Done);
    {
        const ClipboardHolder other(10s);
        ASSERT_TRUE(other.held());
        EXPECT_EQ(platform::putTextOnClipboard("refused", detail),
                  platform::ClipboardResult::Failed);
        EXPECT_THAT(detail, StartsWith("the clipboard is in use: "));
    }
    EXPECT_EQ(clipboardText(), L"before");
}

// tasklane.exe has ended when the text is read: the system keeps it, no program of ours does.
TEST(Win32ClipboardRun, TextStaysAfterTheProgramHasEnded) {
    TempDir dir;
    const std::string script = dir.path() + "\\clip.tln";
    ASSERT_EQ(platform::replaceFileAtomically(
                  script, scriptTextOf({{.command = "Text to Clipboard",
                                         .filename = "from a run caf\xC3\xA9"}})),
              std::error_code());
    const std::string program = platform::programFolder() + "tasklane.exe";
    const Finished run =
        runCommand(platform::detail::widen("\"" + program + "\" -execute \"" + script + "\""),
                   dir.path() + "\\output.txt");
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_THAT(run.output, Not(HasSubstr("Clipboard Error"))) << run.output;
    EXPECT_EQ(clipboardText(), L"from a run caf\u00e9");
}

} // namespace
