// The progress panel and the progress feedback of the optimizer.
#include "KROQTOProgress.h"

#include <atomic>
#include <chrono>
#include <cstdio>

#include "KROApplicationFrame.h"
#include "KRODlgIndicators.h"

// Shows the progress of a computation as a bar with a percentage. The feedback object owns a
// reference to one hidden panel and forwards the range and the steps to it, except during a script
// replay. SetProgressFeedBack comes first, since it finds out whether a replay is running;
// SetRange then starts the time measurement on which the redrawing of later steps depends.
KRO_IMPLEMENT_CLASS(KROQTOProgressBarDialog, KROFrmDialog, "OptimizerStudio")

namespace {

// The steady clock does not follow changes of the system time, so the difference of two readings
// cannot turn negative.
int64_t SteadyNow() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::atomic<int64_t (*)()> clockNow{SteadyNow};

// Steps redraw only this long after the range was given.
constexpr int kStepRedrawIntervalMs = 500;

}  // namespace

// Null brings the steady clock back. The pointer is atomic, so it can be exchanged while another
// thread reads it.
void KROQTOProgressBarDialog::SetClock(int64_t (*now)()) { clockNow.store(now ? now : SteadyNow); }

KROQTOProgressBarDialog::KROQTOProgressBarDialog(KRODialog* parent)
    : KROFrmDialog(parent, "KROQTOProgressBarDialog") {
  Build();
}

KROQTOProgressBarDialog::~KROQTOProgressBarDialog() = default;

void KROQTOProgressBarDialog::Build() {
  // The children belong to their parents (KRODialog).
  _frame = new KRODlgFrame(this, "Frame004");
  _label = new KRODlgLabel(_frame, "Label003");
  _bar = new KRODlgProgress(_frame, "Progress001");
  Attach4Sides(_frame);
}

std::string KROQTOProgressBarDialog::GetResourceFilename(int level) const {
  return level == 0 ? std::string("KROQTOProgressBarDialog") : KROFrmDialog::GetResourceFilename(level - 1);
}

void KROQTOProgressBarDialog::SetRange(int minimum, int maximum) {
  _bar->SetRange(minimum, maximum);
  _bar->SetPos(minimum);
  _position = minimum;
  UpdateDisplay(0);
}

void KROQTOProgressBarDialog::StepForward(int step) {
  _position += step;
  UpdateDisplay(kStepRedrawIntervalMs);
}

// An interval of 0 redraws and restarts the time; a positive one redraws if more than that has
// passed since the restart. A step after 300 ms is just added to _position, while one after 501 ms
// is drawn. Timed redraws leave _start alone.
void KROQTOProgressBarDialog::UpdateDisplay(int interval) {
  const int64_t now = clockNow.load()();
  bool redraw = false;
  if (interval == 0) {
    _start = now;
    redraw = true;
  } else if (interval > 0) {
    redraw = now - _start > interval;
  }
  if (!redraw) return;
  _bar->SetPos(_position);
  int minimum = 0, maximum = 0;
  _bar->GetRange(minimum, maximum);
  const double span = static_cast<double>(maximum) - minimum;
  // For a range of 0 to 200, position 50 gives 25 percent. An empty range gives 0 and avoids a
  // division by zero.
  const double percent = span > 0 ? (static_cast<double>(_position) - minimum) * 100.0 / span : 0.0;
  char text[64];
  std::snprintf(text, sizeof text, "  %2.0f %% ", percent);
  _label->SetTitle(text);
}

const char* KROQTOProgressBarDialog::GetPercentText() const { return _label->GetTitle(); }

int KROQTOProgressBarDialog::GetProgressPos() const { return _bar->GetPos(); }

KROQTOProgressFeedBack::KROQTOProgressFeedBack() {
  KROApplicationFrame* frame = KROApplicationFrame::GetFrame();
  KRODialog* parent = frame ? frame->GetMainWindow() : nullptr;
  _panel = new KROQTOProgressBarDialog(parent);
  if (parent) _panel->AddRef();  // the parent holds the creation reference, this object its own
  _panel->SetVisibility(KROVisibilityHide);
}

KROQTOProgressFeedBack::~KROQTOProgressFeedBack() { _panel->Release(); }

// The replay state is read here and kept for SetRange and StepForward. During a replay the panel
// is left untouched and the calls still return S_OK.
HRESULT KROQTOProgressFeedBack::SetProgressFeedBack(int on) {
  _replaying = KROScriptIsReplaying();
  if (!_replaying) _panel->SetVisibility(on ? KROVisibilityShow : KROVisibilityHide);
  return S_OK;
}

HRESULT KROQTOProgressFeedBack::SetRange(int minimum, int maximum) {
  if (!_replaying) _panel->SetRange(minimum, maximum);
  return S_OK;
}

HRESULT KROQTOProgressFeedBack::StepForward(int step) {
  if (!_replaying) _panel->StepForward(step);
  return S_OK;
}
