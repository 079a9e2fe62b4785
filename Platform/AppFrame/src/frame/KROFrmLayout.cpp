#include "KROFrmLayout.h"

#include <algorithm>

int KROFrmWindow::AddCallback(Event event, Callback callback) {
  _callbacks.push_back({_next, event, std::move(callback)});
  return _next++;
}

void KROFrmWindow::RemoveCallback(int id) {
  _callbacks.erase(std::remove_if(_callbacks.begin(), _callbacks.end(), [id](const Entry& e) { return e.id == id; }),
                   _callbacks.end());
}

void KROFrmWindow::UserSwapSpace(bool show) {
  _show = show ? 1 : 0;
  Send(show ? VIEWER_SHOW : VIEWER_NO_SHOW);
}

void KROFrmWindow::Send(Event event) {
  // A callback may add or remove callbacks: those present when the event
  // came run, if still there.
  std::vector<int> ids;
  for (const Entry& e : _callbacks)
    if (e.event == event) ids.push_back(e.id);
  for (int id : ids) {
    auto it = std::find_if(_callbacks.begin(), _callbacks.end(), [id](const Entry& e) { return e.id == id; });
    if (it == _callbacks.end()) continue;
    const Callback callback = it->callback;
    callback();
  }
}

KROFrmLayout* KROFrmLayout::GetCurrentLayout() {
  static KROFrmLayout* layout = new KROFrmLayout;  // lives for the process
  return layout;
}
