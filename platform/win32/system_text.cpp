/*
 * Text helpers for the Win32 code: UTF-8 to UTF-16 for the wide calls, and system error codes to
 * one-line messages.
 */
#include "platform/win32/system_text.h"

std::wstring Widen(const char* text) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
  // The measured length includes the closing null, which is dropped here.
  wide.resize(static_cast<std::size_t>(length - 1));
  return wide;
}

std::string Failure(const char* what, DWORD error) {
  char message[256] = "";
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, message,
                 sizeof message, nullptr);
  std::string text = message;
  // Trims the message's final stop and line break.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.')) {
    text.pop_back();
  }
  std::string why = std::string(what) + " failed";
  if (!text.empty()) why += ": " + text;
  return why;
}
