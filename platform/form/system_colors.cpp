#include "platform/form/system_colors.h"

ColorValue ResolveColor(ColorValue color) {
  switch (color) {
    case kSystemHighlightText:
      return MakeColor(255, 255, 255);
    case kSystemButtonFace:
      return MakeColor(192, 192, 192);
    default:
      // A plain colour is itself; a system colour no window uses, black.
      return IsSystemColor(color) ? MakeColor(0, 0, 0) : color;
  }
}
