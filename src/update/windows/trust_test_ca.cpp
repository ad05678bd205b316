// vexa_trust_test_ca PEM: adds the certificate in the PEM file to the user's
// root store (of the Wine prefix it runs in), in place of any authority of
// the same name that an earlier test run left there. For tests only.
#include <windows.h>

#include <wincrypt.h>

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vexa_trust_test_ca PEM\n");
    return 2;
  }
  std::ifstream input(argv[1], std::ios::binary);
  const std::string pem((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
  DWORD size = 0;
  if (!CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr)) {
    std::fprintf(stderr, "no certificate in %s\n", argv[1]);
    return 1;
  }
  std::vector<BYTE> der(size);
  CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr, nullptr);
  PCCERT_CONTEXT certificate = CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), size);
  if (!certificate) {
    std::fprintf(stderr, "the certificate cannot be read: %lu\n", GetLastError());
    return 1;
  }
  // Each test server makes a new authority under the same name, and Wine
  // looks an issuer up by its name: the authorities earlier runs left go.
  for (const DWORD location : {CERT_SYSTEM_STORE_CURRENT_USER, CERT_SYSTEM_STORE_LOCAL_MACHINE}) {
    HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_W, 0, 0, location, L"ROOT");
    if (!store) continue;
    std::vector<PCCERT_CONTEXT> old;
    for (PCCERT_CONTEXT found = nullptr; (found = CertEnumCertificatesInStore(store, found));) {
      if (CertCompareCertificateName(X509_ASN_ENCODING, &found->pCertInfo->Subject, &certificate->pCertInfo->Subject)) {
        old.push_back(CertDuplicateCertificateContext(found));
      }
    }
    for (PCCERT_CONTEXT context : old) CertDeleteCertificateFromStore(context);
    CertCloseStore(store, 0);
  }
  CertFreeCertificateContext(certificate);

  HCERTSTORE root = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"ROOT");
  if (!root) {
    std::fprintf(stderr, "cannot open the root store: %lu\n", GetLastError());
    return 1;
  }
  const BOOL added = CertAddEncodedCertificateToStore(root, X509_ASN_ENCODING, der.data(), size,
                                                      CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
  const DWORD error = GetLastError();
  CertCloseStore(root, 0);
  if (!added) {
    std::fprintf(stderr, "cannot add the certificate: %lu\n", error);
    return 1;
  }
  return 0;
}
