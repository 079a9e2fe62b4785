#ifndef KROQTOProgress_h
#define KROQTOProgress_h
#include <cstdint>
#include <string>

#include "KRODialog.h"
#include "KROIComputationProgressFeedBack.h"
#include "OptimizerStudioExport.h"

class KRODlgFrame;
class KRODlgLabel;
class KRODlgProgress;

// The progress panel of the optimizer's long computations: a bar
// ("Progress001") in a frame ("Frame004") and the percentage in a label
// ("Label003") to its right. A range resets the position; a step redraws
// only once half a second has passed since the range was given, so a short
// computation shows its first 0 % only. Time is read from a monotonic clock
// in 64-bit milliseconds.
class KRO_OPTIMIZERSTUDIO_EXPORT KROQTOProgressBarDialog : public KROFrmDialog {
  KRO_DECLARE_CLASS(KROQTOProgressBarDialog)
 public:
  explicit KROQTOProgressBarDialog(KRODialog* parent);
  KROQTOProgressBarDialog(const KROQTOProgressBarDialog&) = delete;
  KROQTOProgressBarDialog& operator=(const KROQTOProgressBarDialog&) = delete;

  void SetRange(int minimum, int maximum);
  void StepForward(int step);
  // Redraws at once (interval 0, which also restarts the clock), when more
  // than `interval` ms passed since the last range (interval > 0), or never
  // (interval < 0).
  void UpdateDisplay(int interval);
  int GetPosition() const { return _position; }
  // The percentage text, "  %2.0f %% " of (position - minimum) * 100 /
  // (maximum - minimum); an empty range shows 0 %.
  const char* GetPercentText() const;
  int GetProgressPos() const;
  std::string GetResourceFilename(int level) const override;

  // The clock the panel reads, in ms (tests give their own; null restores
  // the monotonic clock).
  static void SetClock(int64_t (*now)());

 protected:
  ~KROQTOProgressBarDialog() override;

 private:
  void Build();

  int _position = 0;
  int64_t _start = 0;
  KRODlgFrame* _frame = nullptr;
  KRODlgLabel* _label = nullptr;
  KRODlgProgress* _bar = nullptr;
};

// The optimizer's progress feedback: drives a progress panel (under the
// application frame's main window when there is one), hidden until switched
// on. While a script replays (read when switched on or off) the panel stays
// hidden and ranges and steps change nothing.
class KRO_OPTIMIZERSTUDIO_EXPORT KROQTOProgressFeedBack : public KROIComputationProgressFeedBack {
 public:
  KROQTOProgressFeedBack();
  KROQTOProgressFeedBack(const KROQTOProgressFeedBack&) = delete;
  KROQTOProgressFeedBack& operator=(const KROQTOProgressFeedBack&) = delete;
  HRESULT SetProgressFeedBack(int on) override;
  HRESULT SetRange(int minimum, int maximum) override;
  HRESULT StepForward(int step) override;
  KROQTOProgressBarDialog* GetPanel() const { return _panel; }

 protected:
  ~KROQTOProgressFeedBack() override;

 private:
  KROQTOProgressBarDialog* _panel;
  int _replaying = 0;
};
#endif
