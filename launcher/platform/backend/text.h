// What each system's backend tells the portable text codec (text.cpp).
#pragma once

namespace platform::backend {

// True where a file name is any string of bytes (Linux), so that a byte that is not valid UTF-8
// must survive a round trip through a wide string; false where names are UTF-16 already
// (Windows), whose converter shows such a byte as U+FFFD.
bool FileNamesAreBytes();

}  // namespace platform::backend
