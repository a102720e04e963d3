// A labelled path row: a text field and a "BROWSE" button that opens the system's file or folder
// picker. The picker runs beside the frames; its answer lands in the field once the user is done.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "platform/dialogs.h"
#include "shell/field_text.h"
#include "shell/launcher_state.h"

namespace ui {

// A path field's bytes, the closing NUL included.
inline constexpr size_t kPathFieldSize = kInstallDirTextSize;

// The folder that a pick in the folder picker stands for: the product folder "VantrelRecomp" is
// added unless the picked folder already holds an install or its path already names the product.
std::wstring InstallFolderFromPick(const std::wstring& picked);

// One row: the label, the hint under it (may be null), the field and "BROWSE". A file row offers
// filters in the picker; the folder row picks where to install.
void PathField(const char* label, const char* hint, char (&field)[kPathFieldSize], bool isFolder,
               std::span<const platform::FileFilter> filters);

}  // namespace ui
