/*
 * Selects byte-preserving path conversion for the shared text codec.
 */
#include "platform/backend/text.h"

namespace platform::backend {

// True makes PathToUtf8 turn U+DC80 back into byte 0x80.
bool FileNamesAreBytes() { return true; }

}  // namespace platform::backend
