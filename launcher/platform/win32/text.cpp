#include "platform/backend/text.h"

namespace platform::backend {

bool FileNamesAreBytes() { return false; }

}  // namespace platform::backend
