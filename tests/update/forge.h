// A stand-in release server on 127.0.0.1 for one test: HTTPS with a certificate authority of its
// own (forge_server.py lists its paths). A client trusts it through the variables of
// Environment(): SSL_CERT_FILE, and the proxy variables cleared so that nothing leaves loopback.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/process.h"
#include "support/temp_folder.h"

namespace test {

class Forge {
 public:
  Forge();   // returns once the server accepts connections; a failure is a test failure
  ~Forge();  // stops the server and removes its folder
  Forge(const Forge&) = delete;
  Forge& operator=(const Forge&) = delete;

  bool Running() const { return port_ > 0; }
  // "https://127.0.0.1:PORT" + path.
  std::string Url(const std::string& path) const;
  std::string CaFile() const;       // the authority that signed the server's certificate
  std::string OtherCaFile() const;  // an authority that signed nothing here
  int Port() const { return port_; }
  // "http://127.0.0.1:PORT" of a CONNECT proxy that tunnels to this forge.
  std::string ProxyUrl() const;
  // The CONNECT targets the proxy tunnelled, one per line.
  std::string ProxyLog() const;

  // Serves bytes as NAME under each of the paths forge_server.py lists (/files/, /chunked/,
  // /drip/ and the others).
  void Put(const std::string& name, const std::string& bytes) const;
  // The paths requested so far, with the user agent and Accept header: "path\tagent\taccept".
  std::vector<std::string> Requests() const;

  // Variables for a client of this forge: SSL_CERT_FILE, and no proxy.
  std::map<std::string, std::optional<std::string>> Environment() const;

 private:
  TempFolder folder_;
  platform::Process process_;
  int port_ = 0;
};

// The bytes that /big/N serves: 0 to 250, over and over.
std::string ForgePattern(size_t size);

}  // namespace test
