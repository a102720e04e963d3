// The picker programs of a Linux desktop and how they are spoken to: zenity (GNOME and most
// others), else kdialog (KDE). Each prints the chosen path on its standard output and ends with 0,
// or ends with 1 when the user cancels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace platform::pickers {

enum class Program { NotFound, Zenity, KDialog };

// zenity when PATH holds it, else kdialog, else NotFound; path receives the program's full path.
Program FindPickerProgram(std::string& path);

// The picker's arguments after its own name; ownerId is the X window the picker belongs to, or 0.
std::vector<std::string> PickerArguments(Program program, const PathDialogRequest& request,
                                         std::uint64_t ownerId);

// The chosen path (UTF-8) in what the picker printed, given how it ended; empty when it did not
// answer with a path.
std::string ChosenPath(const std::string& output, int exitCode);

}  // namespace platform::pickers
