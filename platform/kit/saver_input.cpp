/*
 * Ends the run with status 0 on a key, a button, or a pointer more than kPointerSlack from its
 * start.
 */
#include "platform/kit/saver_input.h"

#include <cmath>

#include "platform/kit/runner.h"

void SaverInput::Key() { runner_.End(0); }

void SaverInput::Button() { runner_.End(0); }

void SaverInput::PointerAt(double x, double y) {
  if (!start_) {
    start_ = Point{x, y};
    return;
  }
  if (std::hypot(x - start_->x, y - start_->y) > kPointerSlack) runner_.End(0);
}
