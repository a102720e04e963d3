#include "platform/fonts.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

#include "platform/posix/loaded_library.h"

namespace platform {
namespace {

// fontconfig (and FreeType under it) is opened when the window first looks for its fonts.
struct FontconfigFunctions {
  decltype(&FcInit) init;
  decltype(&FcPatternCreate) pattern_create;
  decltype(&FcPatternDestroy) pattern_destroy;
  decltype(&FcPatternAddString) pattern_add_string;
  decltype(&FcPatternAddInteger) pattern_add_integer;
  decltype(&FcPatternGetString) pattern_get_string;
  decltype(&FcPatternGetInteger) pattern_get_integer;
  decltype(&FcConfigSubstitute) config_substitute;
  decltype(&FcDefaultSubstitute) default_substitute;
  decltype(&FcFontMatch) font_match;

  void Bind(SymbolBinder& from) {
    VNR_BIND_FUNCTION(from, init, FcInit);
    VNR_BIND_FUNCTION(from, pattern_create, FcPatternCreate);
    VNR_BIND_FUNCTION(from, pattern_destroy, FcPatternDestroy);
    VNR_BIND_FUNCTION(from, pattern_add_string, FcPatternAddString);
    VNR_BIND_FUNCTION(from, pattern_add_integer, FcPatternAddInteger);
    VNR_BIND_FUNCTION(from, pattern_get_string, FcPatternGetString);
    VNR_BIND_FUNCTION(from, pattern_get_integer, FcPatternGetInteger);
    VNR_BIND_FUNCTION(from, config_substitute, FcConfigSubstitute);
    VNR_BIND_FUNCTION(from, default_substitute, FcDefaultSubstitute);
    VNR_BIND_FUNCTION(from, font_match, FcFontMatch);
  }
};

const FontconfigFunctions* LoadFontconfig() {
  static LoadedLibrary<FontconfigFunctions> library("libfontconfig.so.1");
  std::string error;
  return library.Get(error);
}

bool HasFamily(const FontconfigFunctions& fc, FcPattern* font, const std::string& family) {
  FcChar8* name = nullptr;
  for (int i = 0; fc.pattern_get_string(font, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    if (strcasecmp(reinterpret_cast<const char*>(name), family.c_str()) == 0) return true;
  }
  return false;
}

}  // namespace

std::string FindFontFile(const std::string& family, bool bold) {
  // Without fontconfig no installed font can be found: the callers' own fallbacks take over.
  const FontconfigFunctions* fc = LoadFontconfig();
  if (fc == nullptr || !fc->init()) return {};
  FcPattern* pattern = fc->pattern_create();
  if (pattern == nullptr) return {};
  fc->pattern_add_string(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  fc->pattern_add_integer(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  fc->pattern_add_integer(pattern, FC_SLANT, FC_SLANT_ROMAN);
  fc->config_substitute(nullptr, pattern, FcMatchPattern);
  fc->default_substitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = fc->font_match(nullptr, pattern, &result);
  fc->pattern_destroy(pattern);
  if (match == nullptr) return {};

  // fontconfig always answers with its closest font; only the family asked for counts, and a
  // bold request must not be met by a regular face (nor the other way round).
  std::string file;
  int weight = FC_WEIGHT_REGULAR;
  fc->pattern_get_integer(match, FC_WEIGHT, 0, &weight);
  const bool weightFits = bold ? weight >= FC_WEIGHT_DEMIBOLD : weight < FC_WEIGHT_DEMIBOLD;
  FcChar8* path = nullptr;
  if (weightFits && HasFamily(*fc, match, family) &&
      fc->pattern_get_string(match, FC_FILE, 0, &path) == FcResultMatch) {
    file = reinterpret_cast<const char*>(path);
  }
  fc->pattern_destroy(match);
  return file;
}

}  // namespace platform
