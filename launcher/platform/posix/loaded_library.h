// System libraries that only some work needs (the network's, the desktop's, the keyboard's) are
// opened the first time that work runs, never at start: a command-line mode then maps none of
// them, and a machine without one still does everything else, failing only what needs it.
//
// A library is described by a table of the functions it is called through, each slot typed by the
// library's own header, and a Bind(SymbolBinder&) that names them; a table may add
// bool Start(std::string& error), run once right after its functions resolve (a library's global
// set-up). LoadedLibrary<Table> opens, resolves and starts under one std::call_once, so any
// thread may be the first, and keeps the library open for the rest of the run (some cannot be
// unloaded safely, and a second use must not pay again).
#pragma once

#include <mutex>
#include <string>
#include <type_traits>
#include <utility>

namespace platform {

// Resolves a table's functions from one opened library. A name it lacks leaves its slot null and
// is kept, so that the load fails with the first one missing.
class SymbolBinder {
 public:
  explicit SymbolBinder(void* library) : library_(library) {}

  // Declared is the slot's type; naming it (VNR_BIND_FUNCTION) makes a slot whose type is not the
  // header's own for that name a compile error.
  template <typename Declared>
  void Bind(Declared& slot, const char* name) {
    static_assert(std::is_pointer_v<Declared> &&
                  std::is_function_v<std::remove_pointer_t<Declared>>);
    slot = reinterpret_cast<Declared>(Find(name));
  }

  const std::string& missing() const { return missing_; }

 private:
  void* Find(const char* name);

  void* library_;
  std::string missing_;
};

// Binds `slot` to the library's function `function`, typed by that function's own declaration.
#define VNR_BIND_FUNCTION(binder, slot, function) \
  (binder).Bind<decltype(&::function)>(slot, #function)

// Opens a library by its soname; null when it cannot be, with "cannot load <soname>" in error.
// A test's substitute (below) is opened in its place.
void* OpenLibrary(const std::string& soname, std::string& error);

// From now on a library asked for as `soname` is opened as `standIn` instead: a name that does
// not exist shows what a machine without the library does. Libraries already open stay as they
// are. For tests only.
void SubstituteLibraryForTests(const std::string& soname, const std::string& standIn);

template <typename Table>
class LoadedLibrary {
 public:
  explicit LoadedLibrary(std::string soname) : soname_(std::move(soname)) {}
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  // The table, every function resolved and the library started; null when the library cannot be
  // loaded, with the reason in error. Only the first call does the work; later ones give the
  // same answer.
  const Table* Get(std::string& error) {
    std::call_once(once_, [this] { loaded_ = Load(); });
    if (loaded_) return &table_;
    error = error_;
    return nullptr;
  }

 private:
  bool Load() {
    void* library = OpenLibrary(soname_, error_);
    if (library == nullptr) return false;
    SymbolBinder binder(library);
    table_.Bind(binder);
    if (!binder.missing().empty()) {
      error_ = soname_ + " has no " + binder.missing();
      return false;
    }
    if constexpr (requires(Table& t, std::string& e) { t.Start(e); }) return table_.Start(error_);
    return true;
  }

  const std::string soname_;
  std::once_flag once_;
  bool loaded_ = false;
  Table table_{};
  std::string error_;
};

}  // namespace platform
