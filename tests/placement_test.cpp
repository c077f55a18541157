// MaximizedPlacement against stand-in window managers, each answering the
// placement's requests the way one kind of window manager does, and the
// monitor arithmetic its work area comes from.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/x11/placement.h"
#include "platform/x11/monitor_geometry.h"

namespace {

constexpr std::int64_t kMs = 1'000'000;
constexpr PixelRect kScreen{0, 0, 1280, 800};
// A panel along the top takes 24 px where a window manager runs.
constexpr PixelRect kWorkArea{0, 24, 1280, 776};

// How one kind of window manager answers.
struct Manner {
  bool supports_maximized = true;  // both maximized states in _NET_SUPPORTED
  bool grants_maximize = true;     // a maximize request gets the work area
  bool client_at_corner = false;   // a configure puts the client area, not the frame, at the corner asked
  bool answers = true;             // it acts on requests at all
  bool states_kept = true;         // a granted maximize shows in the window's state
  WindowFrame frame{1, 20, 1, 1};
  // What a maximize covers, frame included, and the work area it publishes
  // (or, where it publishes none, the one worked out from the struts).
  PixelRect maximize_area = kWorkArea;
  PixelRect work_area = kWorkArea;
  // With the size fixed it still offers to maximize the window, and does so
  // when asked, or passes over the request.
  bool allows_maximize_when_fixed = false;
  bool regrants_when_fixed = false;
};

// The window manager and the window it manages, in one; with none present
// the server carries out a configure request as asked.
class StandIn final : public PlacementPeer {
 public:
  bool present = false;
  Manner manner;
  mutable PixelRect client{(1280 - 600) / 2, (800 - 400) / 2, 600, 400};
  mutable WindowFrame frame;
  mutable bool state_maximized = false;  // the window's _NET_WM_STATE
  mutable std::optional<PixelRect> fixed;  // the size hints' fixed size (width, height)

  // A window manager arrives (or replaces the one there) and adopts the
  // mapped window where it is: the client area stays, the frame goes round
  // it, and its state is read as it is.
  void Arrive(const Manner& how) {
    present = true;
    manner = how;
    frame = how.frame;
  }

  bool Present() const override { return present; }
  bool SupportsMaximized() const override { return present && manner.supports_maximized; }
  PixelRect MonitorOf(const PixelRect& /*window*/) const override { return kScreen; }
  PixelRect WorkArea(const PixelRect& /*window*/) const override { return present ? manner.work_area : kScreen; }
  // Like openbox: a window fixed at one size may not be maximized, unless
  // the manner says otherwise.
  bool AllowsMaximize() const override { return !fixed.has_value() || manner.allows_maximize_when_fixed; }
  bool ReportsMaximized() const override { return state_maximized; }
  void Place(int x, int y, int width, int height) const override {
    if (present && !manner.answers) return;
    if (fixed) {
      width = fixed->width;
      height = fixed->height;
    }
    const bool at_corner = !present || manner.client_at_corner;
    client = {at_corner ? x : x + frame.left, at_corner ? y : y + frame.top, width, height};
  }
  void FixSize(int width, int height) const override { fixed = PixelRect{0, 0, width, height}; }
  void FreeSize() const override { fixed.reset(); }
  void AskMaximized(bool afresh) const override {
    if (!present) return;
    if (afresh) state_maximized = false;
    if (!manner.answers) return;
    if (fixed && manner.allows_maximize_when_fixed) {
      if (!manner.regrants_when_fixed) return;
      state_maximized = true;
      client = {manner.maximize_area.x + frame.left, manner.maximize_area.y + frame.top, fixed->width, fixed->height};
      return;
    }
    // What a window manager without the states does with the request: it
    // leaves it in the window's state (i3).
    state_maximized = true;
    if (!manner.supports_maximized || !manner.grants_maximize || fixed) return;
    state_maximized = manner.states_kept;
    const PixelRect& area = manner.maximize_area;
    client = {area.x + frame.left, area.y + frame.top, area.width - frame.left - frame.right,
              area.height - frame.top - frame.bottom};
  }

  PixelRect Outer() const {
    return {client.x - frame.left, client.y - frame.top, client.width + frame.left + frame.right,
            client.height + frame.top + frame.bottom};
  }
};

// What a run of the placement came to.
struct Outcome {
  std::optional<std::int64_t> sized_at;    // HasSize first true: the first frame may be drawn
  std::optional<std::int64_t> settled_at;  // Settled first true
};

// Runs the port's loop for `duration`, a pass every 10 ms as events would
// come: the window as it is now, and the step due. `event` is called at each
// pass before the placement sees the window.
Outcome Drive(MaximizedPlacement& placement, StandIn& wm, std::int64_t from, std::int64_t duration,
            const std::function<void(std::int64_t)>& event = {}) {
  Outcome outcome;
  for (std::int64_t now = from; now <= from + duration; now += 10 * kMs) {
    if (event) event(now);
    placement.Follow(now, wm.client, wm.frame);
    if (placement.Settled() && !outcome.settled_at) outcome.settled_at = now - from;
    if (placement.HasSize() && !outcome.sized_at) outcome.sized_at = now - from;
  }
  return outcome;
}

// Maps the window as the port does: the window manager first reads the
// window's own state (asked for maximized from the start), then the
// placement starts at the normal size.
void Map(MaximizedPlacement& placement, StandIn& wm) {
  wm.state_maximized = wm.present;
  placement.Mapped(0, wm.client, wm.frame, wm.client.width, wm.client.height);
}

// Maps the window under a window manager of `manner` and runs the loop for
// `duration` from the map.
void MapUnder(const Manner& manner, StandIn& wm, MaximizedPlacement& placement, std::int64_t duration) {
  wm.Arrive(manner);
  Map(placement, wm);
  Drive(placement, wm, 0, duration);
}

const Manner kGrants{};  // openbox, xfwm4, fluxbox: maximizes over the work area
const Manner kTilingFloat{false, false, true, true, true, {2, 18, 2, 2}};  // i3 4.22: no maximized states
// i3 4.24: the maximized states in _NET_SUPPORTED (it reports them of tiled
// windows), a request for them left in the window's state as asked.
const Manner kTilingFloatReporting{true, false, true, true, true, {2, 18, 2, 2}};
const Manner kTilingFloatWide{false, false, true, true, true, {4, 22, 4, 4}};  // herbstluftwm
const Manner kSilent{true, true, false, false, true, {}};  // present, and never acts on anything
// fvwm: maximizes it and leaves the states out of the window's state.
const Manner kStatesDropped{true, true, false, true, false, {5, 23, 5, 5}};

struct Row {
  const char* name;
  std::optional<Manner> at_map;  // none: no window manager when the window is mapped
  std::optional<Manner> later;   // one arriving at 1 s (or replacing the first)
  PixelRect outer;               // where the frame must end up
  std::int64_t sized_within;     // when the window has its size at the latest
};

TEST(MaximizedPlacement, EndsCoveringTheWorkAreaAtAFixedSizeUnderEachKindOfWindowManager) {
  const Row rows[] = {
      {"no window manager: the window fills the screen itself", std::nullopt, std::nullopt, kScreen, 0},
      {"one that maximizes it", kGrants, std::nullopt, kWorkArea, 0},
      {"fvwm: maximized without the states in the window's state", kStatesDropped, std::nullopt, kWorkArea, 0},
      {"i3 4.22: no maximized states, the client area put at the corner asked", kTilingFloat, std::nullopt,
       kWorkArea, 20 * kMs},
      {"i3 4.24: the states supported, a request for them left as asked", kTilingFloatReporting, std::nullopt,
       kWorkArea, 300 * kMs},
      {"herbstluftwm: the same with a wider frame", kTilingFloatWide, std::nullopt, kWorkArea, 20 * kMs},
      {"one arriving later", std::nullopt, kGrants, kWorkArea, 0},
      {"one replaced by another with another frame", kGrants, Manner{true, true, false, true, true, {4, 24, 4, 4}},
       kWorkArea, 0},
      {"one replaced by i3", kGrants, kTilingFloat, kWorkArea, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    StandIn wm;
    if (row.at_map) wm.Arrive(*row.at_map);
    MaximizedPlacement placement(wm, true);
    Map(placement, wm);
    const Outcome first = Drive(placement, wm, 0, 1000 * kMs);
    ASSERT_TRUE(first.sized_at.has_value());
    EXPECT_LE(*first.sized_at, row.sized_within);
    ASSERT_TRUE(first.settled_at.has_value());
    if (row.later) {
      wm.Arrive(*row.later);
      placement.ManagerChanged(1010 * kMs, wm.client, wm.frame);
      Drive(placement, wm, 1010 * kMs, 6000 * kMs);
    } else {
      Drive(placement, wm, 1010 * kMs, 3000 * kMs);
    }
    EXPECT_EQ(wm.Outer(), row.outer) << "frame at " << wm.Outer().x << "," << wm.Outer().y << " "
                                     << wm.Outer().width << "x" << wm.Outer().height;
    ASSERT_TRUE(wm.fixed.has_value());
    EXPECT_EQ(wm.fixed->width, wm.client.width);
    EXPECT_EQ(wm.fixed->height, wm.client.height);
  }
}

TEST(MaximizedPlacement, AManagerThatMaximizesAsItMapsHasGrantedAlready) {
  // icewm reads the window's maximized state and maximizes it before the
  // map is seen: the window is first seen at the maximized size.
  StandIn wm;
  wm.Arrive(kGrants);
  const PixelRect normal = wm.client;
  wm.state_maximized = true;
  wm.client = {kWorkArea.x + wm.frame.left, kWorkArea.y + wm.frame.top, kWorkArea.width - 2, kWorkArea.height - 21};
  const PixelRect granted = wm.client;
  MaximizedPlacement placement(wm, true);
  placement.Mapped(0, wm.client, wm.frame, normal.width, normal.height);
  const Outcome outcome = Drive(placement, wm, 0, 2000 * kMs);
  ASSERT_TRUE(outcome.sized_at.has_value());
  EXPECT_EQ(*outcome.sized_at, 0);
  EXPECT_EQ(wm.client, granted);
  ASSERT_TRUE(wm.fixed.has_value());
  EXPECT_EQ(wm.fixed->width, granted.width);
}

TEST(MaximizedPlacement, AStateTheWindowAskedForIsNoGrantWhereTheManagerHasNoSuchState) {
  // i3 leaves the window's own maximized state in place and, unlike the
  // stand-ins above, fits a floating window to the screen once when it
  // maps it: a new size and a maximized state, and still no grant.
  StandIn wm;
  wm.Arrive(kTilingFloat);
  MaximizedPlacement placement(wm, true);
  Map(placement, wm);
  wm.client = {0, 0, 1276, 780};
  Drive(placement, wm, 0, 1500 * kMs);
  EXPECT_EQ(wm.Outer(), kWorkArea);
  ASSERT_TRUE(wm.fixed.has_value());
  EXPECT_EQ(wm.fixed->width, kWorkArea.width - 4);
  EXPECT_EQ(wm.fixed->height, kWorkArea.height - 20);
}

TEST(MaximizedPlacement, AWindowResizedByAnotherClientGoesBackOverTheWorkAreaAtItsFixedSize) {
  // i3 carries out another client's configure request (xdotool windowsize)
  // on a floating window whatever its size hints say.
  struct Case {
    const char* name;
    Manner manner;
  };
  const Case cases[] = {
      {"i3 4.22", kTilingFloat},
      {"i3 4.24, its state still the window's own request", kTilingFloatReporting},
      {"herbstluftwm", kTilingFloatWide},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StandIn wm;
    MaximizedPlacement placement(wm, true);
    MapUnder(c.manner, wm, placement, 3000 * kMs);
    ASSERT_EQ(wm.Outer(), kWorkArea);
    const PixelRect settled = wm.client;
    wm.client = {wm.client.x, wm.client.y, 400, 300};
    Drive(placement, wm, 3010 * kMs, 3000 * kMs);
    EXPECT_EQ(wm.client, settled) << "client at " << wm.client.x << "," << wm.client.y << " " << wm.client.width
                                  << "x" << wm.client.height;
    ASSERT_TRUE(wm.fixed.has_value());
    EXPECT_EQ(wm.fixed->width, settled.width);
    EXPECT_EQ(wm.fixed->height, settled.height);
  }
}

TEST(MaximizedPlacement, AMaximizedWindowPutElsewhereByTheManagerIsPutBack) {
  // Window Maker carries out another client's resize request (xdotool
  // windowsize) on a maximized window whatever its size hints say, and
  // unshades one a pixel higher than it was; both keep the maximized state.
  struct Case {
    const char* name;
    int dx, dy, width, height;  // what the window manager does to the client area
  };
  const Case cases[] = {
      {"resized against the fixed size", 0, 0, 600, 400},
      {"moved a pixel up at its size", 0, -1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StandIn wm;
    MaximizedPlacement placement(wm, true);
    MapUnder(kGrants, wm, placement, 1000 * kMs);
    ASSERT_TRUE(wm.state_maximized);
    const PixelRect granted = wm.client;
    wm.client = {wm.client.x + c.dx, wm.client.y + c.dy, c.width > 0 ? c.width : wm.client.width,
                 c.height > 0 ? c.height : wm.client.height};
    Drive(placement, wm, 1010 * kMs, 1000 * kMs);
    EXPECT_EQ(wm.client, granted) << "client at " << wm.client.x << "," << wm.client.y << " " << wm.client.width
                                  << "x" << wm.client.height;
  }
}

TEST(MaximizedPlacement, AnUnmaximizeComesBackOverWhatTheGrantCovered) {
  // A user's unmaximize (wmctrl -b remove,maximized_vert,maximized_horz)
  // moves the window to its restore position at the fixed size.
  const PixelRect shelf_clear{0, 0, 1280, 760};  // a 40 px shelf along the bottom, no strut
  Manner icewm = kGrants;
  icewm.allows_maximize_when_fixed = icewm.regrants_when_fixed = true;
  Manner ctwm_passing_over = kGrants;  // now and then it leaves the request unanswered
  ctwm_passing_over.allows_maximize_when_fixed = true;
  Manner enlightenment = ctwm_passing_over;  // no _NET_WORKAREA, and its shelf reserves nothing
  enlightenment.maximize_area = shelf_clear;
  enlightenment.work_area = kScreen;
  Manner enlightenment_regrants = enlightenment;
  enlightenment_regrants.regrants_when_fixed = true;
  Manner enlightenment_stateless = enlightenment;  // as often as not, the states never show
  enlightenment_stateless.states_kept = false;
  struct Case {
    const char* name;
    Manner manner;
    PixelRect outer;
  };
  const Case cases[] = {
      {"maximized again when asked", icewm, kWorkArea},
      {"the request passed over", ctwm_passing_over, kWorkArea},
      {"a shelf that is no strut, maximized again", enlightenment_regrants, shelf_clear},
      {"a shelf that is no strut, the request passed over", enlightenment, shelf_clear},
      {"a shelf that is no strut, maximized without the states", enlightenment_stateless, shelf_clear},
      {"maximizing no longer allowed (openbox)", kGrants, kWorkArea},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StandIn wm;
    MaximizedPlacement placement(wm, true);
    MapUnder(c.manner, wm, placement, 1000 * kMs);
    ASSERT_EQ(wm.Outer(), c.outer);
    for (int round = 0; round < 10; ++round) {
      SCOPED_TRACE(round);
      const std::int64_t at = (1 + 3 * round) * 1000 * kMs;
      wm.state_maximized = false;
      wm.client = {429, 268, wm.client.width, wm.client.height};
      Drive(placement, wm, at, 2500 * kMs);
      EXPECT_EQ(wm.Outer(), c.outer) << "frame at " << wm.Outer().x << "," << wm.Outer().y << " "
                                     << wm.Outer().width << "x" << wm.Outer().height;
    }
  }
}

TEST(MaximizedPlacement, AManagerAdoptingTheWindowWithTheStateLeftAsAskedGrantsNothing) {
  // i3 4.24 started while the window runs: the states in its _NET_SUPPORTED,
  // the window's own maximized state left in place, and the window floated
  // at a size of its own, which is no maximize.
  struct Case {
    const char* name;
    PixelRect floated;
  };
  const Case cases[] = {
      {"floated at a small size", {429, 268, 421, 264}},
      {"floated at the screen's size, off its edges", {429, 268, 1280, 800}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StandIn wm;
    MaximizedPlacement placement(wm, true);
    Map(placement, wm);
    Drive(placement, wm, 0, 1000 * kMs);
    ASSERT_EQ(wm.Outer(), kScreen);
    wm.Arrive(kTilingFloatReporting);
    wm.state_maximized = true;
    wm.fixed.reset();
    wm.client = c.floated;
    placement.ManagerChanged(1010 * kMs, wm.client, wm.frame);
    Drive(placement, wm, 1010 * kMs, 6000 * kMs);
    EXPECT_EQ(wm.Outer(), kWorkArea) << "frame at " << wm.Outer().x << "," << wm.Outer().y << " "
                                     << wm.Outer().width << "x" << wm.Outer().height;
    ASSERT_TRUE(wm.fixed.has_value());
    EXPECT_EQ(wm.fixed->width, wm.client.width);
  }
}

TEST(MaximizedPlacement, ABarThatComesAfterTheManagerIsLeftClear) {
  // i3 publishes no work area; its bar comes a moment after it adopts the
  // window and only its strut says what it takes.
  StandIn wm;
  MaximizedPlacement placement(wm, true);
  Map(placement, wm);
  Drive(placement, wm, 0, 1000 * kMs);
  ASSERT_EQ(wm.Outer(), kScreen);
  Manner i3 = kTilingFloat;
  i3.work_area = kScreen;
  wm.Arrive(i3);
  placement.ManagerChanged(1010 * kMs, wm.client, wm.frame);
  Drive(placement, wm, 1010 * kMs, 6000 * kMs, [&](std::int64_t now) {
    if (now >= 1500 * kMs) wm.manner.work_area = kWorkArea;
  });
  EXPECT_EQ(wm.Outer(), kWorkArea) << "frame at " << wm.Outer().x << "," << wm.Outer().y << " " << wm.Outer().width
                                   << "x" << wm.Outer().height;
}

TEST(MaximizedPlacement, TakesTheMeasuredOffsetOffOnceAndKeepsItForLaterFills) {
  StandIn wm;
  wm.Arrive(kTilingFloat);
  int moves = 0;
  MaximizedPlacement placement(wm, true);
  Map(placement, wm);
  Drive(placement, wm, 0, 1000 * kMs);
  ASSERT_EQ(wm.Outer(), kWorkArea);
  // The user moves it: put back at once, with the offset already known, in
  // one request.
  wm.client = {300, 300, wm.client.width, wm.client.height};
  Drive(placement, wm, 1000 * kMs, 1000 * kMs, [&](std::int64_t) {
    if (wm.Outer() != kWorkArea) ++moves;
  });
  EXPECT_EQ(wm.Outer(), kWorkArea);
  EXPECT_EQ(moves, 1) << "passes seen away from the work area";
}

TEST(MaximizedPlacement, AManagerThatNeverAnswersStillLetsTheWindowBeShown) {
  StandIn wm;
  wm.Arrive(kSilent);
  const PixelRect normal = wm.client;
  MaximizedPlacement placement(wm, true);
  Map(placement, wm);
  const Outcome outcome = Drive(placement, wm, 0, 6000 * kMs);
  ASSERT_TRUE(outcome.settled_at.has_value());
  // The maximize wait, then the fill's wait and its one repeat.
  EXPECT_LE(*outcome.settled_at, 4100 * kMs);
  EXPECT_EQ(wm.client, normal);
}

TEST(MaximizedPlacement, AWindowWhoseSizeIsNotFixedIsShownOnceMaximizedOrAfterTheWait) {
  struct Case {
    const char* name;
    Manner manner;
    std::int64_t settled_by;
  };
  const Case cases[] = {
      {"maximized at once", kGrants, 0},
      {"never maximized", kSilent, 2000 * kMs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StandIn wm;
    wm.Arrive(c.manner);
    MaximizedPlacement placement(wm, false);
    Map(placement, wm);
    const Outcome outcome = Drive(placement, wm, 0, 3000 * kMs);
    ASSERT_TRUE(outcome.settled_at.has_value());
    EXPECT_EQ(*outcome.settled_at, c.settled_by);
    EXPECT_FALSE(wm.fixed.has_value());
  }
}

TEST(Monitors, TheWindowsMonitorIsTheOneHoldingItsCentre) {
  const std::vector<PixelRect> two{{1920, 0, 1920, 1080}, {0, 0, 1920, 1080}};  // the primary on the right
  struct Case {
    const char* name;
    PixelRect window;
    PixelRect monitor;
  };
  const Case cases[] = {
      {"inside the primary", {2000, 100, 600, 400}, two[0]},
      {"inside the other", {100, 100, 600, 400}, two[1]},
      {"across the seam, centre on the other", {1500, 100, 600, 400}, two[1]},
      {"across the seam, centre on the primary", {1700, 100, 600, 400}, two[0]},
      {"centre off both, overlapping the other more", {-500, 900, 800, 400}, two[1]},
      {"nowhere near either", {5000, 5000, 10, 10}, two[0]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MonitorOf(two, c.window), c.monitor);
  }
}

TEST(Monitors, TheDesktopsWorkAreaIsCutToTheMonitor) {
  const PixelRect left{0, 0, 1920, 1080};
  const PixelRect right{1920, 0, 1920, 1080};
  struct Case {
    const char* name;
    PixelRect monitor;
    std::optional<PixelRect> desktop;
    PixelRect area;
  };
  const Case cases[] = {
      {"none published: the whole monitor", left, std::nullopt, left},
      {"one rectangle over both (openbox), on the left", left, PixelRect{0, 0, 3840, 1080}, left},
      {"one rectangle over both, on the right", right, PixelRect{0, 0, 3840, 1080}, right},
      {"a panel's strip left out at the top", right, PixelRect{0, 26, 3840, 1054}, {1920, 26, 1920, 1054}},
      {"an area that misses the monitor", right, PixelRect{0, 0, 1920, 1080}, right},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WorkAreaOn(c.monitor, c.desktop), c.area);
  }
}

TEST(Monitors, ADocksStrutTakesItsSideOffTheMonitorsItReaches) {
  const PixelRect screen{0, 0, 2560, 800};
  const PixelRect left{0, 0, 1280, 800};
  const PixelRect right{1280, 0, 1280, 800};
  Strut bottom_bar_on_left;  // i3bar on the left monitor: 20 px along its bottom
  bottom_bar_on_left.bottom = 20;
  bottom_bar_on_left.bottom_start_x = 0;
  bottom_bar_on_left.bottom_end_x = 1279;
  Strut top_panel_across;  // a panel along the whole top
  top_panel_across.top = 24;
  top_panel_across.top_start_x = 0;
  top_panel_across.top_end_x = 2559;
  Strut right_dock;  // a dock down the right edge of the screen
  right_dock.right = 64;
  right_dock.right_start_y = 100;
  right_dock.right_end_y = 699;
  struct Case {
    const char* name;
    PixelRect monitor;
    std::vector<Strut> struts;
    PixelRect area;
  };
  const Case cases[] = {
      {"none", left, {}, left},
      {"a bottom bar on this monitor", left, {bottom_bar_on_left}, {0, 0, 1280, 780}},
      {"a bottom bar on the other monitor", right, {bottom_bar_on_left}, right},
      {"a panel across both and a bar", left, {top_panel_across, bottom_bar_on_left}, {0, 24, 1280, 756}},
      {"a dock at the screen's right edge, on the right monitor", right, {right_dock}, {1280, 0, 1216, 800}},
      {"that dock, from the left monitor", left, {right_dock}, left},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LessStruts(c.monitor, screen, c.struts), c.area);
  }
}

}  // namespace
