// A seam for the tests of what a hard stop leaves: a run told to park at a named step stops there
// for good, once it has said so in a file, and waits to be killed. A run that is not told does
// nothing here.
//
// VNR_TEST_PARK_AT names the step, alone ("committed") or with the time it is reached
// ("copied#40", the fortieth); VNR_TEST_PARK_FILE names the file that the run creates, holding the
// step's name, when it parks.
#pragma once

#include <string_view>

namespace core {

void ParkIfAsked(std::string_view step);

}  // namespace core
