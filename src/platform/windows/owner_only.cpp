/*
 * Turns the current user's SID into security attributes. The SID is read from the process token
 * and placed in an SDDL string, from which Windows builds the descriptor. The attributes point
 * into the OwnerOnly, so it must outlive their use.
 */
#include "platform/windows/owner_only.h"

#include <sddl.h>

#include <vector>

#include "platform/file_descriptor.h"
#include "platform/os_error.h"

namespace vexa_pdf_reader::platform::windows {
namespace {

std::expected<std::wstring, std::string> current_user_sid() {
  HANDLE token_handle = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token_handle)) return std::unexpected(last_os_error_text());
  // Closes the token on every return below.
  const FileDescriptor token(token_handle);
  DWORD size = 0;
  // This call is expected to fail; it only reports the size needed for the second one.
  GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size);
  if (!GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) {
    return std::unexpected(last_os_error_text());
  }
  wchar_t* text = nullptr;
  // The SID lies inside the buffer, so the buffer must live until it is converted.
  if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
    return std::unexpected(last_os_error_text());
  }
  std::wstring sid(text);
  LocalFree(text);
  return sid;
}

}  // namespace

std::expected<OwnerOnly, std::string> OwnerOnly::make() {
  auto sid = current_user_sid();
  if (!sid) return std::unexpected(sid.error());
  // Protected (nothing inherited from the parent), one entry: full access for
  // this user, passed on to whatever is made inside.
  const std::wstring sddl = L"D:P(A;OICI;FA;;;" + *sid + L")";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
    return std::unexpected(last_os_error_text());
  }
  OwnerOnly made;
  // Frees the descriptor with LocalFree later. Moving the object keeps the descriptor's address,
  // so the pointer in the attributes stays valid.
  made.descriptor_.reset(descriptor);
  made.attributes_.nLength = sizeof made.attributes_;
  made.attributes_.lpSecurityDescriptor = descriptor;
  made.attributes_.bInheritHandle = FALSE;
  return made;
}

}  // namespace vexa_pdf_reader::platform::windows
