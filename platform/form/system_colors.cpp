#include "platform/form/system_colors.h"

#include <array>

namespace {

// The classic scheme's defaults, by system colour number.
constexpr std::array<ColorValue, 25> kClassicScheme = {
    MakeColor(192, 192, 192),  //  0 scroll bar
    MakeColor(0, 128, 128),    //  1 desktop background
    MakeColor(0, 0, 128),      //  2 active caption
    MakeColor(128, 128, 128),  //  3 inactive caption
    MakeColor(192, 192, 192),  //  4 menu
    MakeColor(255, 255, 255),  //  5 window
    MakeColor(0, 0, 0),        //  6 window frame
    MakeColor(0, 0, 0),        //  7 menu text
    MakeColor(0, 0, 0),        //  8 window text
    MakeColor(255, 255, 255),  //  9 caption text
    MakeColor(192, 192, 192),  // 10 active border
    MakeColor(192, 192, 192),  // 11 inactive border
    MakeColor(128, 128, 128),  // 12 application workspace
    MakeColor(0, 0, 128),      // 13 highlight
    MakeColor(255, 255, 255),  // 14 highlighted text
    MakeColor(192, 192, 192),  // 15 button face
    MakeColor(128, 128, 128),  // 16 button shadow
    MakeColor(128, 128, 128),  // 17 grey text
    MakeColor(0, 0, 0),        // 18 button text
    MakeColor(192, 192, 192),  // 19 inactive caption text
    MakeColor(255, 255, 255),  // 20 button highlight
    MakeColor(0, 0, 0),        // 21 3-D dark shadow
    MakeColor(192, 192, 192),  // 22 3-D light
    MakeColor(0, 0, 0),        // 23 tooltip text
    MakeColor(255, 255, 225),  // 24 tooltip background
};

}  // namespace

ColorValue ResolveColor(ColorValue color) {
  if (!IsSystemColor(color)) return color;
  const ColorValue number = color & ~kSystemColorFlag;
  return number < kClassicScheme.size() ? kClassicScheme[number] : MakeColor(0, 0, 0);
}
