// The registry stand-in's values over the store file's bytes: what KeyStoreRead and KeyStoreWrite
// do between reading the file and writing it back, apart so that the reader meets any bytes
// without the file around them.
#pragma once

#include <string>

namespace platform {

// The value of name under keyPath in the store's bytes, byte for byte as written; false when it
// is absent.
bool KeyStoreBytesRead(const std::string& bytes, const std::wstring& keyPath,
                       const std::wstring& name, std::wstring& value);
// bytes with name under keyPath set to value; false, with bytes unchanged, for a value the store
// cannot hold (KeyStoreCanHold).
bool KeyStoreBytesWrite(std::string& bytes, const std::wstring& keyPath, const std::wstring& name,
                        const std::wstring& value);

}  // namespace platform
