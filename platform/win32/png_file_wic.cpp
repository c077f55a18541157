// WritePng on Windows: the PNG encoder of the Windows Imaging Component, the
// system's own, so the renderer needs no library beside Windows' DLLs.

#include "tools/png_file.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <wincodec.h>

#include <cstdio>
#include <vector>

namespace {

// Holds one reference to a COM object and releases it.
template <typename Interface>
class ComReference {
 public:
  // Starts empty, so an object whose creation failed leaves nothing to release.
  ComReference() = default;
  ~ComReference() {
    if (object_ != nullptr) object_->Release();
  }
  // A copy would hold the same pointer without a reference of its own, and the object would be
  // released twice.
  ComReference(const ComReference&) = delete;
  ComReference& operator=(const ComReference&) = delete;

  // For calls that return a new object through a pointer argument. It overwrites object_ without
  // releasing it, so pass it once, while the holder is still empty.
  Interface** Out() { return &object_; }
  Interface* Get() const { return object_; }
  Interface* operator->() const { return object_; }

 private:
  Interface* object_ = nullptr;
};

// UTF-8 to UTF-16 in two calls, the first only measuring. The length -1 makes both count the
// closing null: "a.png" measures 6, and the resize leaves 5. Text that cannot be measured gives an
// empty string.
std::wstring Widen(const std::string& text) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), length);
  wide.resize(static_cast<std::size_t>(length - 1));
  return wide;
}

// "<what> failed: <the system's message> (0x...)".
std::string Failure(const char* what, HRESULT result) {
  // Stays empty when the system has no text for the code; the result is then just "<what> failed
  // (0x...)".
  char message[256] = "";
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, static_cast<DWORD>(result), 0,
                 message, sizeof message, nullptr);
  std::string text = message;
  // System messages end in a full stop and a line break, which would split the sentence before the
  // code in brackets.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.')) {
    text.pop_back();
  }
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
  std::string why = std::string(what) + " failed";
  if (!text.empty()) why += ": " + text;
  return why + " (" + code + ")";
}

// Writes the canvas to `path` as an 8-bit RGB PNG; every COM object is
// released, and so the file closed, when this returns.
std::string Encode(const Canvas& canvas, const std::wstring& path) {
  // Returns an empty string on success, otherwise the step that failed. The holders are released
  // in reverse order of declaration, the frame before its encoder and the stream after both.
  HRESULT result = S_OK;
  ComReference<IWICImagingFactory> factory;
  if (FAILED(result = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_PPV_ARGS(factory.Out())))) {
    return Failure("creating the imaging factory", result);
  }
  ComReference<IWICStream> stream;
  if (FAILED(result = factory->CreateStream(stream.Out()))) return Failure("creating a stream", result);
  if (FAILED(result = stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE))) {
    return Failure("opening the file", result);
  }
  ComReference<IWICBitmapEncoder> encoder;
  if (FAILED(result = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Out()))) {
    return Failure("creating the PNG encoder", result);
  }
  if (FAILED(result = encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache))) {
    return Failure("starting the PNG encoder", result);
  }
  ComReference<IWICBitmapFrameEncode> frame;
  ComReference<IPropertyBag2> frame_options;
  if (FAILED(result = encoder->CreateNewFrame(frame.Out(), frame_options.Out())) ||
      FAILED(result = frame->Initialize(frame_options.Get()))) {
    return Failure("starting the image", result);
  }
  const auto width = static_cast<UINT>(canvas.Width());
  const auto height = static_cast<UINT>(canvas.Height());
  if (FAILED(result = frame->SetSize(width, height))) return Failure("setting the image size", result);
  // Three bytes a pixel, blue first: the encoder writes it as 8-bit RGB.
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  // The call may put the nearest format the encoder supports into `format` and still succeed,
  // hence the comparison after it; rows packed as below would not fit another format.
  if (FAILED(result = frame->SetPixelFormat(&format))) return Failure("setting the pixel format", result);
  if (!IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) return "the PNG encoder does not take 24-bit pixels";

  // One row, reused for the whole image and packed without padding: 16 pixels take 48 bytes, the
  // stride given to WritePixels.
  std::vector<BYTE> row(static_cast<std::size_t>(width) * 3);
  for (int y = 0; y < canvas.Height(); ++y) {
    const std::uint32_t* pixels = canvas.Row(y);
    for (UINT x = 0; x < width; ++x) {
      // The low byte of a pixel is blue and the top byte is dropped: 0x00112233 is stored as 33 22
      // 11.
      row[3 * x] = static_cast<BYTE>(pixels[x]);
      row[3 * x + 1] = static_cast<BYTE>(pixels[x] >> 8);
      row[3 * x + 2] = static_cast<BYTE>(pixels[x] >> 16);
    }
    if (FAILED(result = frame->WritePixels(1, width * 3, static_cast<UINT>(row.size()), row.data()))) {
      return Failure("writing the pixels", result);
    }
  }
  // The frame must be committed before the encoder, which then completes the file.
  if (FAILED(result = frame->Commit()) || FAILED(result = encoder->Commit())) {
    return Failure("finishing the file", result);
  }
  return {};
}

}  // namespace

// Returns an empty string on success. The image goes to a ".partial" file first and takes the
// final name only once complete, so a failed encode leaves an earlier file at `path` untouched.
std::string WritePng(const Canvas& canvas, const std::string& path) {
  const HRESULT started = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const std::string partial = path + ".partial";
  const std::wstring wide_partial = Widen(partial);
  std::string why = Encode(canvas, wide_partial);
  if (why.empty() && !MoveFileExW(wide_partial.c_str(), Widen(path).c_str(), MOVEFILE_REPLACE_EXISTING)) {
    why = "cannot rename " + partial + " to " + path + ": " + Failure("MoveFileEx", HRESULT_FROM_WIN32(GetLastError()));
  } else if (!why.empty()) {
    why = "cannot write " + partial + ": " + why;
  }
  if (!why.empty()) DeleteFileW(wide_partial.c_str());
  // Success includes S_FALSE, COM already initialised on this thread, which must be balanced too.
  // A failed start must not be.
  if (SUCCEEDED(started)) CoUninitialize();
  return why;
}
