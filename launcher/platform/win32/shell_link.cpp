// Shell links through COM: the shell's link object, saved through its persist-file interface.
#include "platform/shell_link.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "platform/text.h"

namespace platform {

const wchar_t* ShellLinkExtension() { return L".lnk"; }

namespace {

// COM in the single-threaded apartment for the calling thread while one link is written; a thread
// that already has COM keeps it as it is.
class ComScope {
 public:
  ComScope() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~ComScope() {
    if (initialised_) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  bool initialised_;
};

}  // namespace

bool WriteShellLink(const std::wstring& linkPath, const ShellLink& link) {
  const ComScope com;
  IShellLinkW* shellLink = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&shellLink))))
    return false;
  shellLink->SetPath(link.target.c_str());
  shellLink->SetWorkingDirectory(link.workDir.c_str());
  // Windows reads the icon out of the target itself.
  shellLink->SetIconLocation(link.target.c_str(), 0);
  shellLink->SetDescription(Utf8ToWide(link.description).c_str());
  IPersistFile* file = nullptr;
  bool saved = false;
  if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    saved = SUCCEEDED(file->Save(linkPath.c_str(), TRUE));
    file->Release();
  }
  shellLink->Release();
  return saved;
}

}  // namespace platform
