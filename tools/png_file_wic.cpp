// WritePng on Windows: the PNG encoder of the Windows Imaging Component, the
// system's own, so the renderer needs no library beside Windows' DLLs.

#include "tools/png_file.h"

#include <cstdio>
#include <vector>

// The platform's headers (through png_file.h) before <windows.h> (see
// platform/win32/windows_api.h).
#include "platform/win32/system_text.h"
#include "platform/win32/windows_api.h"

#include <objbase.h>
#include <wincodec.h>

namespace {

// Holds one reference to a COM object and releases it.
template <typename Interface>
class ComReference {
 public:
  ComReference() = default;
  ~ComReference() {
    if (object_ != nullptr) object_->Release();
  }
  ComReference(const ComReference&) = delete;
  ComReference& operator=(const ComReference&) = delete;

  Interface** Out() { return &object_; }
  Interface* Get() const { return object_; }
  Interface* operator->() const { return object_; }

 private:
  Interface* object_ = nullptr;
};

// "<what> failed: <the system's message> (0x...)".
std::string ComFailure(const char* what, HRESULT result) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
  return Failure(what, static_cast<DWORD>(result)) + " (" + code + ")";
}

// Writes the canvas to `path` as an 8-bit RGB PNG; every COM object is
// released, and so the file closed, when this returns.
std::string Encode(const Canvas& canvas, const std::wstring& path) {
  HRESULT result = S_OK;
  ComReference<IWICImagingFactory> factory;
  if (FAILED(result = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_PPV_ARGS(factory.Out())))) {
    return ComFailure("creating the imaging factory", result);
  }
  ComReference<IWICStream> stream;
  if (FAILED(result = factory->CreateStream(stream.Out()))) return ComFailure("creating a stream", result);
  if (FAILED(result = stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE))) {
    return ComFailure("opening the file", result);
  }
  ComReference<IWICBitmapEncoder> encoder;
  if (FAILED(result = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Out()))) {
    return ComFailure("creating the PNG encoder", result);
  }
  if (FAILED(result = encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache))) {
    return ComFailure("starting the PNG encoder", result);
  }
  ComReference<IWICBitmapFrameEncode> frame;
  ComReference<IPropertyBag2> frame_options;
  if (FAILED(result = encoder->CreateNewFrame(frame.Out(), frame_options.Out())) ||
      FAILED(result = frame->Initialize(frame_options.Get()))) {
    return ComFailure("starting the image", result);
  }
  const auto width = static_cast<UINT>(canvas.Width());
  const auto height = static_cast<UINT>(canvas.Height());
  if (FAILED(result = frame->SetSize(width, height))) return ComFailure("setting the image size", result);
  // Three bytes a pixel, blue first: the encoder writes it as 8-bit RGB.
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  if (FAILED(result = frame->SetPixelFormat(&format))) return ComFailure("setting the pixel format", result);
  if (!IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) return "the PNG encoder does not take 24-bit pixels";

  std::vector<BYTE> row(static_cast<std::size_t>(width) * 3);
  for (int y = 0; y < canvas.Height(); ++y) {
    const std::uint32_t* pixels = canvas.Row(y);
    for (UINT x = 0; x < width; ++x) {
      row[3 * x] = static_cast<BYTE>(pixels[x]);
      row[3 * x + 1] = static_cast<BYTE>(pixels[x] >> 8);
      row[3 * x + 2] = static_cast<BYTE>(pixels[x] >> 16);
    }
    if (FAILED(result = frame->WritePixels(1, width * 3, static_cast<UINT>(row.size()), row.data()))) {
      return ComFailure("writing the pixels", result);
    }
  }
  if (FAILED(result = frame->Commit()) || FAILED(result = encoder->Commit())) {
    return ComFailure("finishing the file", result);
  }
  return {};
}

}  // namespace

std::string WritePng(const Canvas& canvas, const std::string& path) {
  const HRESULT started = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const std::string partial = path + ".partial";
  const std::wstring wide_partial = Widen(partial.c_str());
  std::string why = Encode(canvas, wide_partial);
  if (why.empty() && !MoveFileExW(wide_partial.c_str(), Widen(path.c_str()).c_str(), MOVEFILE_REPLACE_EXISTING)) {
    why = "cannot rename " + partial + " to " + path + ": " + ComFailure("MoveFileEx", HRESULT_FROM_WIN32(GetLastError()));
  } else if (!why.empty()) {
    why = "cannot write " + partial + ": " + why;
  }
  if (!why.empty()) DeleteFileW(wide_partial.c_str());
  if (SUCCEEDED(started)) CoUninitialize();
  return why;
}
