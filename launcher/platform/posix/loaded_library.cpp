#include "platform/posix/loaded_library.h"

#include <dlfcn.h>

#include <map>

namespace platform {
namespace {

std::mutex SubstitutesLock;
std::map<std::string, std::string>& Substitutes() {
  static std::map<std::string, std::string> substitutes;
  return substitutes;
}

std::string NameToOpen(const std::string& soname) {
  const std::lock_guard<std::mutex> hold(SubstitutesLock);
  const auto found = Substitutes().find(soname);
  return found == Substitutes().end() ? soname : found->second;
}

}  // namespace

void* SymbolBinder::Find(const char* name) {
  void* address = dlsym(library_, name);
  if (address == nullptr && missing_.empty()) missing_ = name;
  return address;
}

void* OpenLibrary(const std::string& soname, std::string& error) {
  const std::string name = NameToOpen(soname);
  // Every symbol at once, so that a library lacking one fails here rather than mid-call; local, so
  // that its names never stand in for another library's.
  void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) error = "cannot load " + name;
  return library;
}

void SubstituteLibraryForTests(const std::string& soname, const std::string& standIn) {
  const std::lock_guard<std::mutex> hold(SubstitutesLock);
  Substitutes()[soname] = standIn;
}

}  // namespace platform
