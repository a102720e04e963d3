// A seam for the tests of what a hard stop or a second run meets: a run told to park at a named
// step stops there, once it has said so in a file, until that file is removed again (or for good
// without one), so that a test can kill it there, or start another run beside it and then let it
// go on. A run that is not told does nothing here.
//
// VNR_TEST_PARK_AT names the step, alone ("committed") or with the time it is reached
// ("copied#40", the fortieth); VNR_TEST_PARK_FILE names the file that the run creates, holding the
// step's name and the run's process number, when it parks.
#pragma once

#include <string_view>

namespace core {

void ParkIfAsked(std::string_view step);

}  // namespace core
