#pragma once
#include "platform/posix/unique_fd.h"

namespace platform::detail {

// Closes a file that is being thrown away (an unfinished copy, already without a name) on a
// thread of its own. The last close of a large file frees its blocks and cached pages, which
// takes a tenth of a second for a few GiB: a stop must not wait for that.
void closeInBackground(UniqueFd fd);

} // namespace platform::detail
