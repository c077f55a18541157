#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/form/form.h"
#include "platform/kit/event_driver.h"
#include "platform/kit/present_plan.h"

class Runner;

// What a backend answers for the run loop. A port only translates between
// its window system and the runner: it opens its windows (adding each with
// Runner::AddWindow before Run), tells the time, waits, turns native events
// into the runner's events, and shows the canvases it is handed. Windows are
// numbered in the order they were added.
class RunnerPort {
 public:
  // A steady clock, in nanoseconds.
  virtual std::int64_t Now() const = 0;
  // Puts the window on screen (maps it, commits its first surface). Once it
  // is there, with its final size, the port posts Runner::Shown (at once
  // for a window a host already shows).
  virtual void Show(std::size_t window) = 0;
  // Sleeps until `deadline` (a time of Now(); none: no tick is waiting) or
  // until there is something to deliver, whichever comes first. A port with
  // deadlines of its own (a window manager's answer awaited) wakes for them
  // too.
  virtual void Wait(std::optional<std::int64_t> deadline) = 0;
  // Turns every native event that has arrived into calls on `runner`.
  virtual void Deliver(Runner& runner) = 0;
  // True when an end signal has arrived that Deliver has not posted yet
  // (the runner asks when a host's window goes: a host that ends its saver
  // with a signal may destroy the window before the signal is read).
  virtual bool EndSignalWaiting() const { return false; }
  // The runner made `window`'s canvas, which lives as long as the runner:
  // a port that keeps its pixels in memory that moves (a compositor's
  // buffers) moves it there; every other port only reads it in Present.
  virtual void CanvasMade(std::size_t /*window*/, Canvas& /*canvas*/) {}
  // False while the display server may still read the window's canvas
  // (a shared-memory image in flight): nothing is drawn into it until then.
  virtual bool CanDraw(std::size_t /*window*/) const { return true; }
  // Shows `rects` of `canvas` in the window; together they cover every pixel
  // that changed since the last call. Queue without waiting for the server.
  // No rectangles: nothing changed, only a frame that waited goes out.
  virtual void Present(std::size_t window, const Canvas& canvas, const std::vector<PixelRect>& rects) = 0;
  // True while a frame presented earlier could not be shown yet (every
  // buffer was held by the compositor): the next pass presents again.
  virtual bool FrameWaiting(std::size_t /*window*/) const { return false; }
  // False while the window system would not show a frame now (a compositor
  // that has not answered the last frame request): nothing is presented,
  // and the canvas gathers what changes for the present after its answer.
  virtual bool FrameWanted(std::size_t /*window*/) const { return true; }
  // Sends what the pass queued, once, at its end.
  virtual void Flush() {}
  // How many rectangles a present may have: a compositor that repaints the
  // bounding box of more (wlroots) wants few, chosen for little area; an X
  // server copies every pixel it is sent and wants the tightest cover
  // (PresentPlan::kUnlimited).
  virtual std::size_t MostRectangles(std::size_t /*window*/) const { return PresentPlan::kMostRectangles; }

 protected:
  ~RunnerPort() = default;
};

// Who the run is for, which decides what the events a port posts mean (see
// run_policy.cpp, the one place that decides when a program or saver ends).
enum class RunKind {
  Desktop,             // Velorin, Plenwick: a window of the program's own
  SaverShowingItself,  // a saver's own window, its layer surfaces, `/s`
  SaverInHostWindow,   // a saver drawing into a host's window: --root, --window-id
  // A Windows settings preview (`/p`): a host's window too, but Windows ends
  // a preview by destroying its window, so that going is the end asked for.
  SaverInWindowsPreview,
};

// The one run loop every backend shares. It owns a driver and a present plan
// per window and guarantees the order of events: every window's Load; the
// end if one unloaded; each window shown; once it is on screen, the whole
// drawing area painted and Activate raised; then ticks on their absolute
// schedule (the first a tick's length after the first paint), each followed
// by presenting what changed, and the wait for the next tick or event. A
// port only says what happened (the events below); the runner decides what
// it means for this kind of run.
class Runner {
 public:
  // `program` starts the one line a run that fails prints on stderr.
  Runner(RunnerPort& port, RunKind kind, const char* program = "")
      : port_(port), kind_(kind), program_(program) {}
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;

  // Adds a window for `form` with a drawing area of `width` x `height`
  // pixels; returns its number. One added once the run has started (a
  // saver's monitor plugged in) is loaded and shown at once.
  // `memory`: where its canvas keeps its pixels, if the port lends some.
  // Empty when its pixels could not be had: the run has then ended as for
  // MemoryRefused.
  std::optional<std::size_t> AddWindow(Form& form, int width, int height, double twips_per_pixel,
                                       PixelMemory* memory = nullptr);
  std::size_t WindowCount() const { return windows_.size(); }
  bool IsOnScreen(std::size_t window) const { return windows_[window]->on_screen; }
  // What the window shows now.
  const Canvas& TheCanvas(std::size_t window) const { return windows_[window]->driver.TheCanvas(); }

  // How far (in a straight line, in pixels) the pointer may drift from where
  // a saver showing itself first saw it before that ends the saver: window
  // systems send moves of no distance (the first one above all), and a table
  // may shake a little, so a small move is no return of the user.
  static constexpr double kPointerSlack = 4.0;

  // What a port posts, in the words of its window system's events; what
  // each means is decided in run_policy.cpp.
  // The window is on screen with its final size.
  void Shown(std::size_t window);
  // Part of the window was uncovered; applied once the canvas may be drawn.
  void Exposed(std::size_t window, const PixelRect& rect);
  // The window system granted the drawing area this size in pixels.
  void SizeGranted(std::size_t window, int width, int height);
  // The window's pixels per twip changed (it moved to a monitor of another DPI or scale).
  void TwipsPerPixelChanged(std::size_t window, double twips_per_pixel);
  // The frame the window manager puts round the drawing area is now `frame`.
  void FrameChanged(std::size_t window, const WindowFrame& frame);
  // A key pressed or released in the window. `repeat`: the window system
  // says the key was already down (its auto-repeat), where it says so.
  void KeyDown(std::size_t window, int key_code, int shift, bool repeat = false);
  void KeyUp(std::size_t window, int key_code);
  // The window got the keyboard with `keys_down` already held, or lost it.
  void FocusGained(std::size_t window, const std::vector<int>& keys_down);
  void FocusLost(std::size_t window);
  // The pointer is at (x, y) in the window's pixels; a button was pressed;
  // the wheel was turned.
  void PointerMoved(std::size_t window, double x, double y);
  void Button(std::size_t window);
  void Wheel(std::size_t window);
  // The user or the session asked the window to close.
  void CloseAsked(std::size_t window);
  // The window no longer exists (destroyed by another client, taken along by
  // its parent, its layer surface closed by the compositor); `name` says
  // which, for the line a failed run prints. It is never drawn again.
  void WindowGone(std::size_t window, const std::string& name);
  // SIGTERM, SIGINT or SIGHUP, or the system's own request to quit.
  void EndSignal();
  // The connection to the window system broke; `why` in the user's words.
  void DisplayLost(const std::string& why);
  // The window system closed the connection on purpose while it still runs
  // (the X server killing the client: xkill); `what` says so.
  void ClientKilled(const std::string& what);
  // No memory for a drawing area of `width` x `height` pixels.
  void MemoryRefused(int width, int height);
  // Anything else the run cannot go on without: "<program>: <what>" on
  // stderr, status 1.
  void Fail(const std::string& what);

  bool Ended() const { return ended_; }
  // The status the run ends with and the line it prints (empty: none).
  int ExitStatus() const { return status_; }
  const std::string& FailureLine() const { return failure_; }

  // Load for every window; false (the run is over) if one unloaded. Then
  // each window is shown.
  bool Start();
  // Start, then the loop until the run ends; the program's exit status,
  // after the failure's one line on stderr when there is one.
  int Run();

  // The loop's own work, for ports and hosts that drive it: a due tick for
  // every window that may be drawn (true if any ticked), presenting what
  // changed and the flush, and both in one pass. A port whose window system
  // takes the loop over for a while (a modal loop on Windows) calls Step.
  bool TickDue();
  void PresentChanges();
  void Step();
  // Shows one window's pending changes at once (a paint request).
  void PresentNow(std::size_t window);
  // The earliest time a window's tick falls due, among windows that may be
  // drawn.
  std::optional<std::int64_t> NextDeadline() const;

 protected:
  // The driver of a window, for a port that runs forms a step at a time
  // with no window system (the memory port); the others post events.
  EventDriver& Driver(std::size_t window) { return windows_[window]->driver; }
  const EventDriver& Driver(std::size_t window) const { return windows_[window]->driver; }

 private:
  struct Window {
    Window(Form& form, int width, int height, double twips_per_pixel, PixelMemory* memory)
        : driver(form, width, height, twips_per_pixel, memory) {
      plan.Resize(width, height);
    }
    EventDriver driver;
    PresentPlan plan;
    bool on_screen = false;
    bool focused = false;
    bool gone = false;  // the window system took it away
    // The keys held when the focus came: no presses until released.
    std::vector<int> held_at_focus;
    // The keys seen going down since the focus came, and not yet released.
    std::vector<int> keys_seen_down;
    PixelRect pending_expose;  // uncovered while the canvas could not be drawn
    // Where a saver showing itself first saw the pointer in this window
    // (each window has coordinates of its own).
    struct Point {
      double x;
      double y;
    };
    std::optional<Point> pointer_start;
  };
  // Ends the run (status 0 or 1 with the line), once; later calls change nothing.
  void End(int status);
  // Applies the exposes that waited for the canvas; false while it still
  // may not be drawn.
  bool ApplyWaitingExposes(std::size_t window);
  void PresentWindow(std::size_t window);
  void EndIfUnloaded(std::size_t window);
  // A saver showing itself ends once the focus has left every window of the
  // run (moving between its own windows is no leaving): checked after each
  // batch of events.
  void EndIfFocusLeft();
  // The run draws into a host's window (which is not the run's to end).
  bool InHostWindow() const {
    return kind_ == RunKind::SaverInHostWindow || kind_ == RunKind::SaverInWindowsPreview;
  }

  RunnerPort& port_;
  const RunKind kind_;
  const char* program_;
  std::vector<std::unique_ptr<Window>> windows_;
  bool started_ = false;
  bool ended_ = false;
  int status_ = 0;
  std::string failure_;
  bool focus_left_ = false;
};
