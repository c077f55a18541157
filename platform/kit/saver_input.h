#pragma once

#include <optional>

class Runner;

// When a screen saver that shows itself (not in a host's window) ends: on
// the user's first key, button or wheel turn, or once the pointer is more
// than kPointerSlack pixels (in a straight line) from where it was first
// seen. Window systems send moves of no distance (the first one above all),
// and a table may shake a little, so a small move is no return of the user.
class SaverInput {
 public:
  static constexpr double kPointerSlack = 4.0;

  explicit SaverInput(Runner& runner) : runner_(runner) {}

  void Key();
  void Button();
  // The pointer is at (x, y); the first position seen is where it starts.
  void PointerAt(double x, double y);
  // The pointer is seen at (x, y) in coordinates of another space (it
  // entered another of the saver's surfaces): moves count from there.
  void PointerStartsAt(double x, double y) { start_ = Point{x, y}; }

 private:
  struct Point {
    double x;
    double y;
  };
  Runner& runner_;
  std::optional<Point> start_;
};
