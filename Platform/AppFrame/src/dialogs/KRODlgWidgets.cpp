/*
 * Keeps the state of the dialog widgets and announces user actions through notifications. Setters
 * for ranges, lines and selections only store; the methods starting with User store first and send
 * afterwards, so a receiver that asks the widget reads the new state. Widgets of one kind share
 * one notification object, found by name, so the sender is what tells two of them apart. Line and
 * column numbers count from 0, while the children of a dialog count from 1.
 */
#include "KRODlgWidgets.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

KRO_IMPLEMENT_CLASS(KRODlgPushButton, KRODialog, "WidgetKit")
KRO_IMPLEMENT_CLASS(KRODlgCheckButton, KRODialog, "WidgetKit")
KRO_IMPLEMENT_CLASS(KRODlgSlider, KRODialog, "WidgetKit")
KRO_IMPLEMENT_CLASS(KRODlgCombo, KRODialog, "WidgetKit")
KRO_IMPLEMENT_CLASS(KRODlgRadioButton, KRODialog, "WidgetKit")
KRO_IMPLEMENT_CLASS(KRODlgListBase, KRODialog, "WidgetKit")
KRO_IMPLEMENT_CLASS(KRODlgSelectorList, KRODlgListBase, "WidgetKit")
KRO_IMPLEMENT_CLASS(KRODlgMultiList, KRODlgListBase, "WidgetKit")
KRO_IMPLEMENT_CLASS(KROCkeUnitFrame, KRODlgEditor, "ParamFeatures")
KRO_IMPLEMENT_CLASS(KRODlgNotify, KRODlgDialog, "WidgetKit")

namespace {
// One notification object per name for the process.
KRONotification* Named(const char* name) {
  // Function-local statics are built on the first call and never deleted, so the pointers stay
  // valid for the whole process and the same name yields the same object each time.
  static KRONotification* push = new KRONotification("KROPushBActivateNotification");
  static KRONotification* radio = new KRONotification("KRORadBModifyNotification");
  static KRONotification* select = new KRONotification("KROListSelectNotification");
  static KRONotification* yes = new KRONotification("KRONotifyYesNotification");
  static KRONotification* no = new KRONotification("KRONotifyNoNotification");
  static KRONotification* check = new KRONotification("KROCheckBModifyNotification");
  static KRONotification* slider = new KRONotification("KROSliderModifyNotification");
  static KRONotification* combo = new KRONotification("KROComboSelectNotification");
  // A new notification needs both a static above and a place in this list; otherwise its lookup
  // ends in the null below.
  for (KRONotification* n : {push, radio, select, yes, no, check, slider, combo})
    if (std::strcmp(n->GetName(), name) == 0) return n;
  return nullptr;
}
}  // namespace

KRONotification* KRODlgPushButton::GetPushBActivateNotification() const {
  return Named("KROPushBActivateNotification");
}
void KRODlgPushButton::UserPush() { SendNotification(this, GetPushBActivateNotification()); }

KRONotification* KRODlgRadioButton::GetRadBModifyNotification() const { return Named("KRORadBModifyNotification"); }

// Works in two passes: first the states of the whole group are changed, then the changed buttons
// notify. A receiver therefore never sees the old and the new button set together. Selecting a
// button that is already set, with no other one set, sends nothing.
void KRODlgRadioButton::UserSelect() {
  std::vector<KRODlgRadioButton*> changed;
  if (GetState() != KROStateSet) changed.push_back(this);
  if (KRODialog* parent = GetParent())
    for (int i = 1; i <= parent->GetChildCount(); ++i) {
      KRODialog* sibling = parent->GetChild(i);
      // Sharing a parent is what makes a group; other kinds of widget under that parent keep their
      // state.
      if (sibling == this || !sibling->IsAKindOf(KRODlgRadioButton::MetaObject())) continue;
      if (sibling->GetState() == KROStateSet) {
        sibling->SetState(KROStateClear);
        changed.push_back(static_cast<KRODlgRadioButton*>(sibling));
      }
    }
  SetState(KROStateSet);
  // The picked button notifies first if it changed, then the cleared ones in child order.
  for (KRODlgRadioButton* b : changed) b->SendNotification(b, GetRadBModifyNotification());
}

KRONotification* KRODlgCheckButton::GetChkBModifyNotification() const {
  return Named("KROCheckBModifyNotification");
}

void KRODlgCheckButton::UserCheck(bool on) {
  const int state = on ? KROStateSet : KROStateClear;
  // A repeated state sends nothing, so each notification stands for a real change.
  if (GetState() == state) return;
  SetState(state);
  SendNotification(this, GetChkBModifyNotification());
}

void KRODlgSlider::SetRange(double minimum, double maximum, int steps) {
  _minimum = std::min(minimum, maximum);
  _maximum = std::max(minimum, maximum);
  _steps = steps;
  // Applies the new limits to the value already held: 8 becomes 5 when the range shrinks to 0 to
  // 5.
  SetCurrentValue(_value);
}

void KRODlgSlider::SetCurrentValue(double value) {
  // A NaN would pass through the comparisons of min and max unpredictably, so it is stopped before
  // the clamp.
  if (value != value) return;  // NaN: unchanged
  _value = std::min(std::max(value, _minimum), _maximum);
}

KRONotification* KRODlgSlider::GetSliderModifyNotification() const { return Named("KROSliderModifyNotification"); }

// Sends even if the value did not change. The value may have been clamped, so a receiver has to
// read it from the slider: with 0 to 10, a request for 12 is stored as 10.
void KRODlgSlider::UserSetValue(double value) {
  SetCurrentValue(value);
  SendNotification(this, GetSliderModifyNotification());
}

void KRODlgCombo::ClearLine() {
  _lines.clear();
  _selected = -1;
}

void KRODlgCombo::SetLine(const char* text) { _lines.emplace_back(text ? text : ""); }

std::string KRODlgCombo::GetLine(int line) const {
  // An empty string is returned both for a line out of range and for a line that is empty.
  return line >= 0 && line < GetLineCount() ? _lines[static_cast<size_t>(line)] : std::string();
}

// A line out of range clears the selection (-1) instead of keeping the former one.
void KRODlgCombo::SetSelect(int line) { _selected = line >= 0 && line < GetLineCount() ? line : -1; }

KRONotification* KRODlgCombo::GetComboSelectNotification() const { return Named("KROComboSelectNotification"); }

void KRODlgCombo::UserSelect(int line) {
  SetSelect(line);
  SendNotification(this, GetComboSelectNotification());
}

void KRODlgListBase::ClearLine() {
  _lines.clear();
  _selected.clear();
}

void KRODlgListBase::SetColumnItem(int column, int line, const char* text, int) {
  if (column < 0) return;
  if (line < 0) line = GetLineCount();
  if (line >= GetLineCount()) _lines.resize(static_cast<size_t>(line) + 1);
  std::vector<std::string>& cells = _lines[static_cast<size_t>(line)];
  // Rows are grown one by one and may differ in length, which is why GetColumnItem checks the
  // column against the row's own size.
  if (static_cast<size_t>(column) >= cells.size()) cells.resize(static_cast<size_t>(column) + 1);
  cells[static_cast<size_t>(column)] = text ? text : "";
}

std::string KRODlgListBase::GetColumnItem(int column, int line) const {
  if (line < 0 || line >= GetLineCount() || column < 0) return std::string();
  const std::vector<std::string>& cells = _lines[static_cast<size_t>(line)];
  return static_cast<size_t>(column) < cells.size() ? cells[static_cast<size_t>(column)] : std::string();
}

void KRODlgListBase::SetColumnTitle(int column, const char* title) {
  if (column < 0) return;
  if (static_cast<size_t>(column) >= _titles.size()) _titles.resize(static_cast<size_t>(column) + 1);
  _titles[static_cast<size_t>(column)] = title ? title : "";
}

std::string KRODlgListBase::GetColumnTitle(int column) const {
  return column >= 0 && static_cast<size_t>(column) < _titles.size() ? _titles[static_cast<size_t>(column)]
                                                                      : std::string();
}

void KRODlgListBase::SetColumnTextWidth(int column, int characters) {
  if (column < 0) return;
  if (static_cast<size_t>(column) >= _columnWidths.size()) _columnWidths.resize(static_cast<size_t>(column) + 1);
  _columnWidths[static_cast<size_t>(column)] = characters;
}

// Replaces the selection, dropping lines out of range but keeping the given order and any
// duplicates. Lines must be added before they can be selected.
void KRODlgListBase::SetSelect(const std::vector<int>& lines) {
  _selected.clear();
  for (int l : lines)
    if (l >= 0 && l < GetLineCount()) _selected.push_back(l);
}

KRONotification* KRODlgListBase::GetListSelectNotification() const { return Named("KROListSelectNotification"); }

// Selects this one line in place of all others. A line out of range leaves the selection empty and
// still notifies.
void KRODlgListBase::UserSelectLine(int line) {
  SetSelect({line});
  SendNotification(this, GetListSelectNotification());
}

KROCkeUnitFrame::KROCkeUnitFrame(KRODialog* parent, const char* name, double value, int style)
    : KRODlgEditor(parent, name, style) {
  Set(value);
}

void KROCkeUnitFrame::Set(double value) {
  char text[64];
  // Ten significant digits are kept, so 12.5 becomes "12.5mm" but 1234567.89123 becomes
  // "1234567.891mm", and GetValue returns the rounded number.
  std::snprintf(text, sizeof text, "%.10gmm", value);
  SetText(text);
}

double KROCkeUnitFrame::GetValue() const {
  const char* text = GetText();
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
  // spoil a good value.
  errno = 0;
  const double v = std::strtod(text, &end);
  // When end has not moved, there was no number at all; ERANGE covers numbers a double cannot
  // hold, such as 1e999.
  if (end == text || errno == ERANGE) return std::numeric_limits<double>::quiet_NaN();
  while (*end == ' ') ++end;
  if (*end && std::strcmp(end, "mm") != 0) return std::numeric_limits<double>::quiet_NaN();
  return v;
}

KRONotification* KRODlgNotify::GetNotifyYesNotification() const { return Named("KRONotifyYesNotification"); }
KRONotification* KRODlgNotify::GetNotifyNoNotification() const { return Named("KRONotifyNoNotification"); }
