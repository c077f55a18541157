#include "platform/form/gdi.h"

#include "platform/form/form_window.h"

namespace gdi {

int BitBlt(HDC destination, int x, int y, int width, int height, HDC /*source*/, int /*source_x*/,
           int /*source_y*/, std::uint32_t raster_operation) {
  if (destination == nullptr || destination->window == nullptr) return 0;
  if (raster_operation != BLACKNESS) return 0;
  // Widths and heights beyond the canvas are clipped; a negative one is empty.
  destination->window->FillRect(x, y, width, height, MakeColor(0, 0, 0));
  return 1;
}

int Ellipse(HDC dc, int left, int top, int right, int bottom) {
  if (dc == nullptr || dc->window == nullptr) return 0;
  std::optional<ColorValue> brush;
  if (!dc->hollow_brush) brush = dc->brush;
  dc->window->Ellipse(left, top, right, bottom, dc->pen, brush);
  return 1;
}

}  // namespace gdi
