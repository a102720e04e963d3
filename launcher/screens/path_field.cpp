#include "screens/path_field.h"

#include <imgui.h>
#include <imgui_internal.h>

#include "core/locations.h"
#include "platform/text.h"
#include "screens/widgets.h"
#include "shell/window_control.h"

namespace ui {
namespace {

constexpr const wchar_t* kProductFolder = L"VantrelRecomp";
constexpr const char* kFolderPickerTitle = "Install Vantrel Recomp in";
// Room kept right of the field for "BROWSE".
constexpr float kBrowseWidth = 84;

// Only one picker is open at a time, as with the modal pickers of Windows; its answer belongs to
// the field whose "BROWSE" opened it.
struct OpenPicker {
  platform::PathDialog dialog;
  char* field = nullptr;
  bool isFolder = false;
};

OpenPicker& Picker() {
  static OpenPicker picker;
  return picker;
}

void Browse(const char* label, char* field, bool isFolder,
            std::span<const platform::FileFilter> filters) {
  OpenPicker& picker = Picker();
  if (picker.dialog.IsOpen()) return;
  platform::PathDialogRequest request;
  request.folder = isFolder;
  request.owner = LauncherWindow();
  if (isFolder) {
    request.title = kFolderPickerTitle;
  } else {
    request.title = label;
    request.initialPath = platform::Utf8ToWide(field);
    request.filters.assign(filters.begin(), filters.end());
  }
  // A picker that cannot be shown leaves the field as it is.
  if (!picker.dialog.Start(request)) return;
  picker.field = field;
  picker.isFolder = isFolder;
}

// Puts the picker's answer into the field once the user has closed it. inputId is the field's
// text input, which must let go of its own copy of the text to show the new one.
void TakePickerAnswer(char* field, ImGuiID inputId) {
  OpenPicker& picker = Picker();
  if (picker.field != field) return;
  std::wstring path;
  const platform::PathDialog::Poll poll = picker.dialog.Check(path);
  if (poll == platform::PathDialog::Poll::Open) return;
  picker.field = nullptr;
  if (poll != platform::PathDialog::Poll::Chosen) return;
  if (picker.isFolder) path = InstallFolderFromPick(path);
  // The field keeps the path's own bytes, so that a name that is not UTF-8 still installs.
  SetFieldText(field, kPathFieldSize, platform::PathToUtf8(path));
  if (ImGui::GetActiveID() == inputId) ImGui::ClearActiveID();
}

}  // namespace

std::wstring InstallFolderFromPick(const std::wstring& picked) {
  if (core::IsInstalled(picked) || picked.find(kProductFolder) != std::wstring::npos) {
    return picked;
  }
  std::wstring folder = picked;
  // A drive or file-system root already ends in its separator.
  if (folder.empty() || folder.back() != platform::kSep) folder += platform::kSep;
  return folder + kProductFolder;
}

void PathField(const char* label, const char* hint, char (&field)[kPathFieldSize], bool isFolder,
               std::span<const platform::FileFilter> filters) {
  ImGui::PushID(label);
  PushFontAtItsSize(State.FontHud);
  ImGui::PushStyleColor(ImGuiCol_Text, ColCyan);
  ImGui::TextUnformatted(label);
  ImGui::PopStyleColor();
  if (hint != nullptr) HudText(hint, ColMuted);
  ImGui::PopFont();

  const ImGuiID inputId = ImGui::GetID("##p");
  TakePickerAnswer(field, inputId);
  ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - Px(kBrowseWidth) -
                          ImGui::GetStyle().ItemSpacing.x);
  ImGui::InputText("##p", field, kPathFieldSize);
  ImGui::SameLine();
  if (ThemedButton("BROWSE", 0)) Browse(label, field, isFolder, filters);
  ImGui::PopID();
  ImGui::Spacing();
}

}  // namespace ui
