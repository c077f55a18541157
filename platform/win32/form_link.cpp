/*
 * Passes a window's events and questions on to the EventDriver that runs the form, and starts a
 * form in a Win32 window. Open creates the driver, so apart from Properties the forwarding methods
 * may be called only after it.
 */
#include "platform/win32/form_link.h"

#include "platform/kit/desktop_backend.h"
#include "platform/kit/event_driver.h"

FormLink::FormLink(Form& form) : form_(form) {}

// Defaulted here, where EventDriver is a complete type, as deleting the driver requires.
FormLink::~FormLink() = default;

const FormProperties& FormLink::Properties() const { return form_.Properties(); }

void FormLink::Open(int width, int height, double twips_per_pixel) {
  // A second Open would replace the driver, and references from TheCanvas would dangle.
  driver_ = std::make_unique<EventDriver>(form_, width, height, twips_per_pixel);
}

void FormLink::Load(std::int64_t now) { driver_->Load(now); }
void FormLink::Shown(std::int64_t now) { driver_->Shown(now); }
bool FormLink::Activated() const { return driver_->Activated(); }
std::optional<std::int64_t> FormLink::NextTick() const { return driver_->NextTick(); }
void FormLink::TickIfDue(std::int64_t now) { driver_->TickIfDue(now); }
void FormLink::KeyDown(int key_code, int shift, std::int64_t now) { driver_->KeyDown(key_code, shift, now); }
void FormLink::Exposed(const PixelRect& rect) { driver_->Exposed(rect); }
void FormLink::Resized(int width, int height) { driver_->Resized(width, height); }
void FormLink::SetFrame(int left, int top, int right, int bottom) { driver_->SetFrame({left, top, right, bottom}); }
void FormLink::SetTwipsPerPixel(double twips_per_pixel) { driver_->Window().twips_per_pixel = twips_per_pixel; }
bool FormLink::UnloadRequested() const { return driver_->UnloadRequested(); }
bool FormLink::WantsPresent() const { return driver_->WantsPresent(); }
const Canvas& FormLink::TheCanvas() const { return driver_->TheCanvas(); }
void FormLink::Presented() { driver_->Presented(); }

int RunInDesktopWindow(Form& form, const char* program_name) {
  // The link lives on this stack frame, so it and its driver end when RunWin32Window returns.
  FormLink link(form);
  return RunWin32Window(link, program_name);
}
