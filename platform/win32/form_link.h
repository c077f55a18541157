#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/kit/canvas.h"
#include "platform/form/form_properties.h"

class Form;
class EventDriver;

// What the Win32 window code needs of a form and its EventDriver, in a header
// that keeps platform/gdi.h out: that header's drawing calls carry the
// classic names (HDC, BitBlt, Ellipse, BLACKNESS) that <windows.h> declares
// too, so no file includes both. form_link.cpp sees the platform, win32_host.cpp
// sees Windows, and this is all they share. Times are nanoseconds of a steady
// clock, as EventDriver takes them.
class FormLink {
 public:
  explicit FormLink(Form& form);
  ~FormLink();
  FormLink(const FormLink&) = delete;
  FormLink& operator=(const FormLink&) = delete;

  const FormProperties& Properties() const;

  // Makes the EventDriver once the drawing area's size in pixels and the
  // units are known; every call below needs it.
  void Open(int width, int height, double twips_per_pixel);
  bool IsOpen() const { return driver_ != nullptr; }

  void Load(std::int64_t now);
  void Shown(std::int64_t now);
  bool Activated() const;
  std::optional<std::int64_t> NextTick() const;
  void TickIfDue(std::int64_t now);
  void KeyDown(int key_code, int shift, std::int64_t now);
  void Exposed(const PixelRect& rect);
  void Resized(int width, int height);
  // The frame round the drawing area, in pixels.
  void SetFrame(int left, int top, int right, int bottom);
  // The window is now on a monitor of another DPI.
  void SetTwipsPerPixel(double twips_per_pixel);

  bool UnloadRequested() const;
  bool WantsPresent() const;
  const Canvas& TheCanvas() const;
  void Presented();

 private:
  Form& form_;
  std::unique_ptr<EventDriver> driver_;
};

// Runs the form in a Win32 window until it is closed or unloads; the exit
// status of the program. Defined in win32_host.cpp.
int RunWin32Window(FormLink& link, const char* program_name);
