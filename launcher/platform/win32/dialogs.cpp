// The shell's common file dialog (IFileOpenDialog), for a file or, with FOS_PICKFOLDERS, a folder.
// It is modal to its owner and its Show blocks, so it runs on a thread of its own while the
// launcher keeps drawing; Check reads its answer once that thread is done.
#include "platform/dialogs.h"

#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <atomic>
#include <thread>

#include "platform/paths.h"
#include "platform/text.h"

namespace platform {
namespace {

// The folder the picker opens in: the given folder itself, or the given file's folder.
void StartIn(IFileDialog* dialog, const PathDialogRequest& request) {
  if (request.initialPath.empty()) return;
  const DWORD attributes = GetFileAttributesW(request.initialPath.c_str());
  const bool isFolder =
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const std::wstring folder = isFolder ? request.initialPath : ParentPath(request.initialPath);
  IShellItem* item = nullptr;
  if (!folder.empty() &&
      SUCCEEDED(SHCreateItemFromParsingName(folder.c_str(), nullptr, IID_PPV_ARGS(&item)))) {
    dialog->SetFolder(item);
    item->Release();
  }
  if (!isFolder && !request.folder) {
    const std::wstring name = request.initialPath.substr(folder.size());
    dialog->SetFileName(name.c_str() + (name.empty() || name[0] != L'\\' ? 0 : 1));
  }
}

void SetFilters(IFileDialog* dialog, const std::vector<FileFilter>& filters) {
  if (filters.empty()) return;
  std::vector<std::wstring> texts;
  for (const FileFilter& filter : filters) {
    texts.push_back(Utf8ToWide(filter.description));
    texts.push_back(Utf8ToWide(filter.pattern));
  }
  std::vector<COMDLG_FILTERSPEC> specs;
  for (size_t i = 0; i < texts.size(); i += 2) specs.push_back({texts[i].c_str(), texts[i + 1].c_str()});
  dialog->SetFileTypes(static_cast<UINT>(specs.size()), specs.data());
  dialog->SetFileTypeIndex(1);
}

// Shows the picker and returns the chosen path; empty when cancelled or failed.
std::wstring RunPicker(const PathDialogRequest& request) {
  IFileOpenDialog* dialog = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(&dialog))))
    return {};
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  options |= FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST;
  options |= request.folder ? FOS_PICKFOLDERS : FOS_FILEMUSTEXIST;
  dialog->SetOptions(options);
  dialog->SetTitle(Utf8ToWide(request.title).c_str());
  if (!request.folder) SetFilters(dialog, request.filters);
  StartIn(dialog, request);
  std::wstring chosen;
  const auto owner = reinterpret_cast<HWND>(static_cast<uintptr_t>(request.owner.token));
  IShellItem* item = nullptr;
  if (SUCCEEDED(dialog->Show(owner)) && SUCCEEDED(dialog->GetResult(&item))) {
    wchar_t* path = nullptr;
    if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) && path != nullptr) chosen = path;
    CoTaskMemFree(path);
    item->Release();
  }
  dialog->Release();
  return chosen;
}

BOOL CALLBACK CloseThreadWindow(HWND window, LPARAM) {
  PostMessageW(window, WM_CLOSE, 0, 0);
  return TRUE;
}

}  // namespace

struct PathDialog::Open {
  std::thread thread;
  std::atomic<bool> done{false};
  std::atomic<DWORD> threadId{0};  // the system's id of the thread, whose windows the picker's are
  std::wstring answer;  // written by the thread before done
};

PathDialog::PathDialog() = default;

PathDialog::~PathDialog() {
  if (open_ == nullptr) return;
  // Nobody is left to take the answer: the picker goes with its owner.
  while (!open_->done.load()) {
    if (const DWORD id = open_->threadId.load()) EnumThreadWindows(id, CloseThreadWindow, 0);
    Sleep(20);
  }
  open_->thread.join();
}

bool PathDialog::Start(const PathDialogRequest& request) {
  if (open_ != nullptr) return false;
  auto open = std::make_unique<Open>();
  Open* state = open.get();
  open->thread = std::thread([state, request] {
    state->threadId.store(GetCurrentThreadId());
    const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    state->answer = RunPicker(request);
    if (com) CoUninitialize();
    state->done.store(true);
  });
  open_ = std::move(open);
  return true;
}

PathDialog::Poll PathDialog::Check(std::wstring& path) {
  if (open_ == nullptr) return Poll::Idle;
  if (!open_->done.load()) return Poll::Open;
  open_->thread.join();
  const std::wstring chosen = std::move(open_->answer);
  open_.reset();
  if (chosen.empty()) return Poll::Dismissed;
  path = chosen;
  return Poll::Chosen;
}

}  // namespace platform
