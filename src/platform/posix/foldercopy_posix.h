#pragma once

namespace platform::detail {

// Removes the files a folder copy made ahead of its caller and the caller never took, and keeps
// the helper from making more; for the handlers of signals that end the program, so only
// system calls. Files the helper is still writing are removed too.
void removeFilesCopiedAhead();

} // namespace platform::detail
