// What the update panel says of a finished check, apart from its drawing.
#pragma once

#include <string>

#include "shell/palette.h"
#include "update/release_check.h"

namespace ui {

struct CheckOutcome {
  std::string text;
  Color color = ColText;
};

// The line under the heading once no check runs and no newer release is known. checkMade is false
// when no check has been made at all (a launcher started by a setup to update an install makes
// none), which is no failure.
CheckOutcome DescribeCheck(const core::Release& release, bool checkMade);

}  // namespace ui
