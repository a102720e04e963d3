// Building the install's game image: the carried image tool patches a disc's "default.xex" with a
// title-update patch, and the result counts only when its digest is the one this build expects.
#pragma once

#include <string>
#include <string_view>

#include "core/operation_context.h"
#include "sources/disc.h"

namespace core {

inline constexpr const char* kImageToolWriteFailed =
    "Cannot write the image tool to the temporary folder.";
inline constexpr const char* kImageMismatch =
    "The game image does not match this build. Use the USA/Europe discs and Title Update 3 "
    "(tu00000005_00000000, or tu00000003/4/7_00000000).";
inline constexpr const char* kImageUnreadable =
    "The built game image could not be read back (disk error): check the install folder's disk.";

// Writes gameDir + "/default.xex", "/default.img" and "/default.xexhdr" from discA's or discB's
// executable and a patch under patchRoot ("disc001" or "disc002" + "/default.xexp"), trying disc 1
// before disc 2 and each disc's own patch folder first. Emits the log line that names the winning
// combination. The image tool is written into toolFolder (a folder of the run's own, with its
// trailing separator) and is gone from it afterwards, whatever happened. On failure error holds
// kImageToolWriteFailed; "Copying default.xex failed (...)." with the reason when an executable
// could not be copied out of a disc; kImageUnreadable when no image matched and one could not be
// read back; else kImageMismatch.
bool BuildGameImage(OperationContext& context, const Disc& discA, const Disc& discB,
                    const std::wstring& patchRoot, const std::wstring& gameDir,
                    const std::wstring& toolFolder, std::string& error);
// The same against a given digest (BuildGameImage passes ExpectedImageDigest).
bool BuildGameImageExpecting(OperationContext& context, std::string_view expectedDigest,
                             const Disc& discA, const Disc& discB, const std::wstring& patchRoot,
                             const std::wstring& gameDir, const std::wstring& toolFolder,
                             std::string& error);

}  // namespace core
