// Labels, progress bars and the replaying state.
#include "KRODlgIndicators.h"

#include <algorithm>
#include <atomic>

KRO_IMPLEMENT_CLASS(KRODlgLabel, KRODialog, "WidgetKit")
KRO_IMPLEMENT_CLASS(KRODlgProgress, KRODialog, "WidgetKit")

void KRODlgProgress::SetRange(int minimum, int maximum) {
  // Swapped limits are put in order because std::clamp in SetPos needs low <= high; SetRange(10,
  // 0) gives 0 to 10.
  _minimum = std::min(minimum, maximum);
  _maximum = std::max(minimum, maximum);
  // Brings the old position into the new range: 80 becomes 50 in 0 to 50.
  SetPos(_position);
}

void KRODlgProgress::SetPos(int position) { _position = std::clamp(position, _minimum, _maximum); }

namespace {
std::atomic<int> replaying{0};
}

int KROScriptIsReplaying() { return replaying.load(); }
void KROSetScriptReplaying(int on) { replaying.store(on ? 1 : 0); }
