// Shell links as freedesktop desktop entries ("Type=Application" launchers).
#include "platform/shell_link.h"

#include <string>

#include "platform/files.h"
#include "platform/known_folders.h"
#include "platform/text.h"

namespace platform {

const wchar_t* ShellLinkExtension() { return L".desktop"; }
namespace {

// A string value of a desktop entry: backslash and control characters escaped.
std::string EscapeValue(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

// One quoted argument of the Exec key: inside the quotes ", `, $ and \ take a backslash, and a
// percent sign is doubled so that it is never read as a field code.
std::string QuoteExecArgument(const std::string& argument) {
  std::string out = "\"";
  for (const char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    if (c == '%') out += '%';
    out += c;
  }
  return out + "\"";
}

// The icon as a file in the user's icon theme folder; empty when it cannot be written.
std::wstring InstallIcon(const ShellLink& link) {
  const std::wstring data = KnownFolder(KnownFolderId::LocalAppData);
  if (link.iconImage.empty() || link.iconName.empty() || data.empty()) return {};
  const std::wstring folder = data + L"/icons/hicolor/256x256/apps";
  const std::wstring path = folder + L"/" + Utf8ToWide(link.iconName) + L".png";
  const std::string bytes(link.iconImage.begin(), link.iconImage.end());
  std::string existing;
  if (ReadWholeFile(path, existing, bytes.size() + 1) && existing == bytes) return path;
  if (!CreateDirs(folder) || !WriteFileAtomic(path, bytes)) return {};
  return path;
}

}  // namespace

bool WriteShellLink(const std::wstring& linkPath, const ShellLink& link) {
  std::string entry = "[Desktop Entry]\nType=Application\n";
  entry += "Name=" + EscapeValue(link.name) + "\n";
  entry += "Comment=" + EscapeValue(link.description) + "\n";
  entry += "Exec=" + EscapeValue(QuoteExecArgument(WideToUtf8(link.target))) + "\n";
  entry += "Path=" + EscapeValue(WideToUtf8(link.workDir)) + "\n";
  const std::wstring icon = InstallIcon(link);
  if (!icon.empty()) entry += "Icon=" + EscapeValue(WideToUtf8(icon)) + "\n";
  entry += "Terminal=false\nCategories=Game;\n";
  // Desktops start only launchers that are marked executable.
  return WriteFileAtomic(linkPath, entry) && MakeExecutable(linkPath);
}

}  // namespace platform
