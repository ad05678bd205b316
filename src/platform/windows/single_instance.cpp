/*
 * Lets one process hold an instance name and has later launches hand their arguments to it.
 * claim() decides by a named mutex, and the winner calls start_receiving() to open a hidden
 * window. A launch that finds the name held calls forward_to_running_instance(), which looks up
 * that window and sends it a copy-data message. The thread that opened the window must keep
 * dispatching messages, since the handler runs there while the sender waits.
 */
#include "platform/single_instance.h"

#include <windows.h>

#include <chrono>
#include <thread>

#include "core/identity.h"
#include "platform/os_error.h"
#include "platform/windows/utf16.h"

namespace vexa_pdf_reader::platform {
namespace {

// 40 tries with 25 ms after each miss give a holder that is still starting about one second to
// open its window.
constexpr int kFindTries = 40;
constexpr auto kFindPause = std::chrono::milliseconds(25);
constexpr UINT kSendLimitMs = 10000;
// The data kind that marks a launch among copy-data messages.
constexpr ULONG_PTR kLaunchKind = 1543;

// Only the last part of the folder counts: "com.vexa.pdfreader" with "-sim" gives
// "com.vexa.pdfreader-sim". Both sides must build the names the same way or they never meet.
std::wstring object_name(const std::filesystem::path& folder, const wchar_t* suffix) {
  return folder.filename().wstring() + suffix;
}

}  // namespace

struct InstanceGuard::Receiver {
  std::wstring class_name;
  HWND window = nullptr;
  Handler handler;

  // The window goes first, because a class cannot be unregistered while a window of it exists.
  ~Receiver() {
    if (window) DestroyWindow(window);
    UnregisterClassW(class_name.c_str(), GetModuleHandleW(nullptr));
  }

  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
      const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lparam);
      // The window keeps the address of its Receiver, so that object must not move while the
      // window lives. Messages that arrive before this one find null and get the default handling.
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* receiver = reinterpret_cast<Receiver*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_COPYDATA && receiver) {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
      if (data->dwData != kLaunchKind) return FALSE;
      // The sender's bytes are valid only during this message, so they are decoded before the
      // handler is called.
      const Launch launch = decode_launch_payload(
          std::string_view(static_cast<const char*>(data->lpData), data->lpData ? data->cbData : 0));
      receiver->handler(launch);
      return TRUE;
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }
};

std::expected<std::filesystem::path, std::string> instance_folder() {
  return std::filesystem::path(identity::kIdentifier);
}

InstanceGuard::InstanceGuard(std::filesystem::path folder, void* mutex) : folder_(std::move(folder)), mutex_(mutex) {}

InstanceGuard::~InstanceGuard() {
  // The window closes before the mutex is given up, so the next holder of the name cannot meet the
  // old window.
  receiver_.reset();
  if (mutex_) {
    ReleaseMutex(mutex_);
    CloseHandle(mutex_);
  }
}

// There are three outcomes: an error, a null pointer when another holds the name, or the guard.
std::expected<std::unique_ptr<InstanceGuard>, std::string> InstanceGuard::claim(const std::filesystem::path& folder) {
  HANDLE mutex = CreateMutexW(nullptr, TRUE, object_name(folder, L"-sim").c_str());
  if (!mutex) return std::unexpected(last_os_error_text());
  // The mere existence of the mutex decides, without waiting for it. The extra handle must be
  // closed, or it would keep the name taken after the holder has gone.
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return std::unique_ptr<InstanceGuard>();
  }
  return std::unique_ptr<InstanceGuard>(new InstanceGuard(folder, mutex));
}

std::expected<void, std::string> InstanceGuard::start_receiving(Handler handler) {
  auto receiver = std::make_unique<Receiver>();
  receiver->class_name = object_name(folder_, L"-sic");
  receiver->handler = std::move(handler);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = &Receiver::procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = receiver->class_name.c_str();
  if (!RegisterClassExW(&window_class)) return std::unexpected(last_os_error_text());
  // Never shown, never activated, never in the taskbar: only found.
  receiver->window = CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_TRANSPARENT | WS_EX_LAYERED | WS_EX_TOOLWINDOW,
                                     receiver->class_name.c_str(), object_name(folder_, L"-siw").c_str(), WS_POPUP, 0,
                                     0, 0, 0, nullptr, nullptr, window_class.hInstance, receiver.get());
  if (!receiver->window) return std::unexpected(last_os_error_text());
  // Only the pointer moves, so the address stored in the window stays good. On the failures above,
  // the local pointer cleans up instead.
  receiver_ = std::move(receiver);
  return {};
}

bool forward_to_running_instance(const std::filesystem::path& folder, const std::string& payload) {
  const std::wstring class_name = object_name(folder, L"-sic");
  const std::wstring title = object_name(folder, L"-siw");
  for (int attempt = 0; attempt < kFindTries; ++attempt) {
    if (HWND window = FindWindowW(class_name.c_str(), title.c_str())) {
      DWORD process = 0;
      GetWindowThreadProcessId(window, &process);
      // Windows lets a background process come to the front only with leave from one that may do
      // so, so this launch passes on its own right.
      AllowSetForegroundWindow(process);
      COPYDATASTRUCT data{};
      data.dwData = kLaunchKind;
      data.cbData = static_cast<DWORD>(payload.size());
      data.lpData = const_cast<char*>(payload.data());
      DWORD_PTR answer = 0;
      // The send must get through in time and the window must answer TRUE. A found window settles
      // the matter: a failed send is not tried again.
      return SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, kSendLimitMs,
                                 &answer) != 0 &&
             answer == TRUE;
    }
    std::this_thread::sleep_for(kFindPause);
  }
  return false;
}

}  // namespace vexa_pdf_reader::platform
