/* vnr-trust-ca: puts one certificate authority into the current user's Root store, so that
 * WinHTTP trusts the tests' local forge under Wine. For the tests' private Wine prefix only.
 *
 *   vnr-trust-ca CA.der
 *
 * Exit code 0 when the store holds the certificate afterwards, 1 otherwise. */
#include <windows.h>
#include <wincrypt.h>
#include <stdio.h>
#include <stdlib.h>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    fputs("usage: vnr-trust-ca CA.der\n", stderr);
    return 2;
  }
  FILE* file = _wfopen(argv[1], L"rb");
  if (file == NULL) {
    fputs("vnr-trust-ca: cannot read the certificate\n", stderr);
    return 1;
  }
  unsigned char der[16384];
  const size_t size = fread(der, 1, sizeof der, file);
  const int whole = feof(file) && !ferror(file);
  fclose(file);
  if (!whole || size == 0) {
    fputs("vnr-trust-ca: the certificate is empty or too large\n", stderr);
    return 1;
  }
  if (!CertAddEncodedCertificateToSystemStoreW(L"Root", der, (DWORD)size)) {
    fprintf(stderr, "vnr-trust-ca: the Root store refused the certificate (error %lu)\n",
            GetLastError());
    return 1;
  }
  return 0;
}
