// The system's pickers for a file to open and for a folder. A picker runs beside the caller, which
// keeps drawing its frames and asks now and then whether the user is done.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/native_window.h"

namespace platform {

// One entry of a picker's file-type list: "Title update (tu*)" / "tu*". The pattern "*.*" stands
// for every file, as it does on Windows.
struct FileFilter {
  std::string description;
  std::string pattern;
};

struct PathDialogRequest {
  bool folder = false;          // pick a folder instead of an existing file
  std::string title;            // UTF-8
  std::wstring initialPath;     // the file (or folder) the picker starts at; may be empty
  std::vector<FileFilter> filters;  // file pickers only; the first is selected
  NativeWindow owner;           // the window the picker belongs to: it stays above it
};

// One open picker at a time per object. Dropping it closes a picker that is still open.
class PathDialog {
 public:
  enum class Poll { Idle, Open, Chosen, Dismissed };

  PathDialog();
  ~PathDialog();
  PathDialog(const PathDialog&) = delete;
  PathDialog& operator=(const PathDialog&) = delete;

  // Opens the picker. False when none can be shown (no picker program, or it does not start) and
  // while this object's picker is still open.
  bool Start(const PathDialogRequest& request);
  bool IsOpen() const { return open_ != nullptr; }
  // Never waits. Chosen (with path set) or Dismissed once, when the picker has closed: cancelled,
  // failed or answered with nothing usable all read as Dismissed. Idle when none was started.
  Poll Check(std::wstring& path);

 private:
  struct Open;  // the running picker, as each system keeps it
  std::unique_ptr<Open> open_;
};

}  // namespace platform
