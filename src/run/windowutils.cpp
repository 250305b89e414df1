/*
 * Takes a snapshot of the desktop's top-level windows when a TWindowList is built, and keeps the
 * desktop session alive so their traits can be asked later. FindMainWindow walks that list for one
 * process. It returns the first visible main window that accepts a close request, else the first
 * captioned one found along the way.
 */
#include "run/windowutils.h"

#include "platform/desktop.h"

TWindowList::TWindowList() : session_(std::make_unique<platform::DesktopSession>()) {
    for (const platform::DesktopWindow& window : session_->topLevelWindows()) {
        TWindowObject item;
        item.Handle = window.handle;
        item.ProcessID = window.processId;
        item.IsVisible = window.visible;
        item.IsEnabled = window.enabled;
        item.IsMinimized = window.minimized;
        item.Left = window.left;
        item.Top = window.top;
        item.Right = window.right;
        item.Bottom = window.bottom;
        Items.push_back(item);
    }
    // Cached so that GetWindow can check Index without asking the vector.
    Count_ = static_cast<int>(Items.size());
}

TWindowList::~TWindowList() = default;

TWindowObject TWindowList::GetWindow(int Index) const {
    if (Index < 0 || Index >= Count_) {
        return {};
    }
    return Items[static_cast<std::size_t>(Index)];
}

bool TWindowList::HasDisplay() const {
    return session_->isOpen();
}

TMainWindowInfo FindMainWindow(std::uint32_t ProcessID, const TWindowList* WindowList) {
    // Holds a list built here when the caller passed none; it is freed when the function returns.
    std::unique_ptr<TWindowList> own;
    if (WindowList == nullptr) {
        own = std::make_unique<TWindowList>();
        WindowList = own.get();
    }
    TMainWindowInfo result;
    platform::WindowHandle fallback = 0;
    for (int i = 0; i < WindowList->Count(); ++i) {
        const TWindowObject window = WindowList->GetWindow(i);
        if (window.ProcessID != ProcessID) {
            continue;
        }
        const platform::WindowTraits traits = WindowList->Session().traits(window.Handle);
        // Only windows shown to the user are asked: a hidden one may never close.
        if (!window.IsVisible || !traits.acceptsCloseRequest) {
            continue;
        }
        if (traits.mainKind) {
            result.Handle = window.Handle;
            result.Found = true;
            return result;
        }
        // Only the first captioned window is kept; with captioned A before main B, B is returned
        // and A is dropped.
        if (fallback == 0 && traits.captioned) {
            fallback = window.Handle;
            result.Found = true;
        }
    }
    // When nothing matched, Handle stays 0 and Found stays false.
    result.Handle = fallback;
    return result;
}
