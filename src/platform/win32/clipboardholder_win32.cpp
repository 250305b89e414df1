#include "platform/clipboardholder.h"

#include "platform/systemerror.h"
#include "platform/win32/text_win32.h"

#include <cstring>
#include <windows.h>

namespace platform {

namespace {

// Another program may hold the clipboard open for a moment; it is asked again for about half a
// second before the item fails.
constexpr int OpenAttempts = 25;
constexpr DWORD OpenRetryMs = 20;

// A message-only window that owns the clipboard while the text is put there. The system keeps
// the text after the window, and the program, have gone.
class OwnerWindow {
  public:
    OwnerWindow()
        : window_(::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr)) {}
    ~OwnerWindow() {
        if (window_ != nullptr) {
            ::DestroyWindow(window_);
        }
    }
    OwnerWindow(const OwnerWindow&) = delete;
    OwnerWindow& operator=(const OwnerWindow&) = delete;
    HWND get() const { return window_; }

  private:
    HWND window_;
};

// The clipboard, open until this goes out of scope.
class ClipboardSession {
  public:
    explicit ClipboardSession(HWND owner) {
        for (int attempt = 0; attempt < OpenAttempts && !open_; ++attempt) {
            if (attempt > 0) {
                ::Sleep(OpenRetryMs);
            }
            open_ = ::OpenClipboard(owner) != FALSE;
        }
    }
    ~ClipboardSession() {
        if (open_) {
            ::CloseClipboard();
        }
    }
    ClipboardSession(const ClipboardSession&) = delete;
    ClipboardSession& operator=(const ClipboardSession&) = delete;
    bool isOpen() const { return open_; }

  private:
    bool open_ = false;
};

// Movable global memory, freed unless the clipboard took it over.
class GlobalText {
  public:
    explicit GlobalText(const std::wstring& text)
        : memory_(::GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t))) {
        if (memory_ == nullptr) {
            return;
        }
        void* bytes = ::GlobalLock(memory_);
        if (bytes == nullptr) {
            ::GlobalFree(memory_);
            memory_ = nullptr;
            return;
        }
        std::memcpy(bytes, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
        ::GlobalUnlock(memory_);
    }
    ~GlobalText() {
        if (memory_ != nullptr) {
            ::GlobalFree(memory_);
        }
    }
    GlobalText(const GlobalText&) = delete;
    GlobalText& operator=(const GlobalText&) = delete;
    HGLOBAL get() const { return memory_; }
    void handOver() { memory_ = nullptr; }

  private:
    HGLOBAL memory_;
};

ClipboardResult failedWithLastError(const char* what, std::string& reason) {
    reason = std::string(what) + ": " + errorText(lastError());
    return ClipboardResult::Failed;
}

} // namespace

// Named for the message of a build that misses it; this system needs no holder.
const char* clipboardHolderName() {
    return "tasklane-clipboard.exe";
}

ClipboardResult putTextOnClipboard(const std::string& text, std::string& reason) {
    GlobalText memory(detail::widen(text));
    if (memory.get() == nullptr) {
        return failedWithLastError("no memory for the text", reason);
    }
    const OwnerWindow owner;
    const ClipboardSession clipboard(owner.get());
    if (!clipboard.isOpen()) {
        return failedWithLastError("the clipboard is in use", reason);
    }
    if (!::EmptyClipboard()) {
        return failedWithLastError("the clipboard could not be emptied", reason);
    }
    if (::SetClipboardData(CF_UNICODETEXT, memory.get()) == nullptr) {
        return failedWithLastError("the clipboard refused the text", reason);
    }
    memory.handOver();
    return ClipboardResult::Done;
}

} // namespace platform
