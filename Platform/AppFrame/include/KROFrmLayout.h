#ifndef KROFrmLayout_h
#define KROFrmLayout_h
#include <functional>
#include <vector>

#include "KROAppFrameExport.h"

class KRONavigation3DViewer;

// A window of the frame's layout. Its viewer shows the show space (what is
// shown) or the no-show space (what is hidden); the switches between them
// and the window's activation are events that callbacks follow.
class KRO_APPFRAME_EXPORT KROFrmWindow {
 public:
  enum Event { VIEWER_NO_SHOW = 0, VIEWER_SHOW = 1, WINDOW_ACTIVATED = 2 };
  typedef std::function<void()> Callback;
  KROFrmWindow() = default;
  KROFrmWindow(const KROFrmWindow&) = delete;
  KROFrmWindow& operator=(const KROFrmWindow&) = delete;
  // Answers an identifier for RemoveCallback.
  int AddCallback(Event event, Callback callback);
  void RemoveCallback(int id);
  // 1 while the viewer shows the show space.
  int IsInShowSpace() const { return _show; }
  // Sets the space without an event (the frame's reset).
  void SetShowSpace(int show) { _show = show ? 1 : 0; }
  // The user switches the viewer to the show space (true) or the no-show
  // space; the event goes to its callbacks in the order added.
  void UserSwapSpace(bool show);
  // The user activates the window.
  void UserActivate() { Send(WINDOW_ACTIVATED); }
  // The window's 3D viewer (borrowed; null when it has none). A viewer that
  // goes is taken off the window.
  void SetViewer(KRONavigation3DViewer* viewer) { _viewer = viewer; }
  KRONavigation3DViewer* GetViewer() const { return _viewer; }

 private:
  void Send(Event event);
  struct Entry {
    int id;
    Event event;
    Callback callback;
  };
  std::vector<Entry> _callbacks;
  int _next = 1, _show = 1;
  KRONavigation3DViewer* _viewer = nullptr;
};

// The frame's layout: its current window (one).
class KRO_APPFRAME_EXPORT KROFrmLayout {
 public:
  // The layout of the process (never null).
  static KROFrmLayout* GetCurrentLayout();
  KROFrmWindow* GetCurrentWindow() { return &_window; }

 private:
  KROFrmLayout() = default;
  KROFrmWindow _window;
};

#endif
