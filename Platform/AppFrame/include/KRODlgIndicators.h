#ifndef KRODlgIndicators_h
#define KRODlgIndicators_h
#include <string>

#include "KRODialog.h"

// A label: a title shown as is.
class KRO_APPFRAME_EXPORT KRODlgLabel : public KRODialog {
  KRO_DECLARE_CLASS(KRODlgLabel)
 public:
  KRODlgLabel(KRODialog* parent, const char* name, int style = 0) : KRODialog(parent, name, style) {}
  void SetTitle(const char* title) { _title = title ? title : ""; }
  const char* GetTitle() const { return _title.c_str(); }

 private:
  std::string _title;
};

// A progress bar over a range [minimum, maximum] (0 to 100 at first); the
// position shown is kept inside the range.
class KRO_APPFRAME_EXPORT KRODlgProgress : public KRODialog {
  KRO_DECLARE_CLASS(KRODlgProgress)
 public:
  KRODlgProgress(KRODialog* parent, const char* name, int style = 0) : KRODialog(parent, name, style) {}
  // A range given backwards is taken in order; the position moves into it.
  void SetRange(int minimum, int maximum);
  void GetRange(int& minimum, int& maximum) const {
    minimum = _minimum;
    maximum = _maximum;
  }
  void SetPos(int position);
  int GetPos() const { return _position; }

 private:
  int _minimum = 0, _maximum = 100, _position = 0;
};

// Whether a recorded script is being replayed (panels of progress stay
// hidden then). Set by the replaying machinery, and by tests.
KRO_APPFRAME_EXPORT int KROScriptIsReplaying();
KRO_APPFRAME_EXPORT void KROSetScriptReplaying(int replaying);
#endif
