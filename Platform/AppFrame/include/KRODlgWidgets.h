#ifndef KRODlgWidgets_h
#define KRODlgWidgets_h
#include <string>
#include <vector>

#include "KRODialog.h"

// Buttons, lists and the length editor of the panels. Each keeps the values
// the applications read; the User... operations stand for the user's action
// and send the widget's notification.

// A push button: notifies its activation.
class KRO_APPFRAME_EXPORT KRODlgPushButton : public KRODialog {
  KRO_DECLARE_CLASS(KRODlgPushButton)
 public:
  KRODlgPushButton(KRODialog* parent, const char* name, int style = 0) : KRODialog(parent, name, style) {}
  KRONotification* GetPushBActivateNotification() const;
  void UserPush();

 protected:
  ~KRODlgPushButton() override = default;
};

// A radio button: selected when its state is KROStateSet. The user's choice
// selects it, clears the radio buttons sharing its parent and notifies the
// modification from each button whose state changed.
class KRO_APPFRAME_EXPORT KRODlgRadioButton : public KRODialog {
  KRO_DECLARE_CLASS(KRODlgRadioButton)
 public:
  KRODlgRadioButton(KRODialog* parent, const char* name, int style = 0) : KRODialog(parent, name, style) {}
  KRONotification* GetRadBModifyNotification() const;
  void UserSelect();

 protected:
  ~KRODlgRadioButton() override = default;
};

// A check button: checked when its state is KROStateSet. The user's change
// notifies the modification.
class KRO_APPFRAME_EXPORT KRODlgCheckButton : public KRODialog {
  KRO_DECLARE_CLASS(KRODlgCheckButton)
 public:
  KRODlgCheckButton(KRODialog* parent, const char* name, int style = 0) : KRODialog(parent, name, style) {}
  KRONotification* GetChkBModifyNotification() const;
  // The user checks (on) or clears the button; nothing happens when it is
  // already so.
  void UserCheck(bool on);

 protected:
  ~KRODlgCheckButton() override = default;
};

// A slider over [minimum, maximum] in a number of steps, showing its value
// with a number of decimals; the value is kept inside the range.
class KRO_APPFRAME_EXPORT KRODlgSlider : public KRODialog {
  KRO_DECLARE_CLASS(KRODlgSlider)
 public:
  KRODlgSlider(KRODialog* parent, const char* name, int style = 0) : KRODialog(parent, name, style) {}
  void SetRange(double minimum, double maximum, int steps);
  double GetMinimum() const { return _minimum; }
  double GetMaximum() const { return _maximum; }
  int GetSteps() const { return _steps; }
  void SetDecimals(int decimals) { _decimals = decimals; }
  int GetDecimals() const { return _decimals; }
  void SetCurrentValue(double value);
  double GetCurrentValue() const { return _value; }
  KRONotification* GetSliderModifyNotification() const;
  // The user moves the slider to a value.
  void UserSetValue(double value);

 protected:
  ~KRODlgSlider() override = default;

 private:
  double _minimum = 0.0, _maximum = 1.0, _value = 0.0;
  int _steps = 100, _decimals = 0;
};

// A combo: lines of text, one of them selected (-1: none), shown in a box
// of a visible width and height in characters and lines.
class KRO_APPFRAME_EXPORT KRODlgCombo : public KRODialog {
  KRO_DECLARE_CLASS(KRODlgCombo)
 public:
  KRODlgCombo(KRODialog* parent, const char* name, int style = 0) : KRODialog(parent, name, style) {}
  void ClearLine();
  // Appends a line.
  void SetLine(const char* text);
  int GetLineCount() const { return static_cast<int>(_lines.size()); }
  std::string GetLine(int line) const;
  // Selects a line; one out of range clears the selection.
  void SetSelect(int line);
  int GetSelect() const { return _selected; }
  void SetVisibleTextWidth(int characters) { _width = characters; }
  int GetVisibleTextWidth() const { return _width; }
  void SetVisibleTextHeight(int lines) { _height = lines; }
  int GetVisibleTextHeight() const { return _height; }
  KRONotification* GetComboSelectNotification() const;
  // The user selects a line: the selection becomes that line and the combo
  // notifies it.
  void UserSelect(int line);

 protected:
  ~KRODlgCombo() override = default;

 private:
  std::vector<std::string> _lines;
  int _selected = -1, _width = 0, _height = 0;
};

// A list of lines in columns (one column for a selector list), with the
// lines selected. Lines are numbered from 0.
class KRO_APPFRAME_EXPORT KRODlgListBase : public KRODialog {
  KRO_DECLARE_CLASS(KRODlgListBase)
 public:
  KRODlgListBase(KRODialog* parent, const char* name, int style = 0) : KRODialog(parent, name, style) {}
  // Empties the list.
  void ClearLine();
  int GetLineCount() const { return static_cast<int>(_lines.size()); }
  // Sets the text of a column at a line (-1: a new last line), adding the
  // lines up to it.
  void SetColumnItem(int column, int line, const char* text, int flag = 0);
  std::string GetColumnItem(int column, int line) const;
  void SetColumnTitles(const std::vector<std::string>& titles) { _titles = titles; }
  void SetColumnTitle(int column, const char* title);
  std::string GetColumnTitle(int column) const;
  void SetVisibleColumnCount(int count) { _visibleColumns = count; }
  void SetColumnTextWidth(int column, int characters);
  void SetVisibleTextHeight(int lines) { _height = lines; }
  void SetVisibleTextWidth(int characters) { _width = characters; }
  // Selection: the lines given (out-of-range lines ignored), or none.
  void SetSelect(const std::vector<int>& lines);
  void ClearSelect() { _selected.clear(); }
  const std::vector<int>& GetSelect() const { return _selected; }
  KRONotification* GetListSelectNotification() const;
  // The user selects one line: the selection becomes that line and the
  // list notifies it.
  void UserSelectLine(int line);

 protected:
  ~KRODlgListBase() override = default;

 private:
  std::vector<std::vector<std::string>> _lines;
  std::vector<std::string> _titles;
  std::vector<int> _selected;
  int _visibleColumns = 1, _height = 0, _width = 0;
  std::vector<int> _columnWidths;
};

// A one-column list of lines.
class KRO_APPFRAME_EXPORT KRODlgSelectorList : public KRODlgListBase {
  KRO_DECLARE_CLASS(KRODlgSelectorList)
 public:
  KRODlgSelectorList(KRODialog* parent, const char* name, int style = 0) : KRODlgListBase(parent, name, style) {}
  // Sets a line's text (-1: a new last line).
  void SetLine(const char* text, int line = -1, int flag = 0) { SetColumnItem(0, line, text, flag); }

 protected:
  ~KRODlgSelectorList() override = default;
};

// A list of lines in titled columns.
class KRO_APPFRAME_EXPORT KRODlgMultiList : public KRODlgListBase {
  KRO_DECLARE_CLASS(KRODlgMultiList)
 public:
  KRODlgMultiList(KRODialog* parent, const char* name, int style = 0) : KRODlgListBase(parent, name, style) {}

 protected:
  ~KRODlgMultiList() override = default;
};

// An editor of a length in the model's unit (millimetres): shows a value
// and reads back the number typed (NaN when the text is no number).
class KRO_APPFRAME_EXPORT KROCkeUnitFrame : public KRODlgEditor {
  KRO_DECLARE_CLASS(KROCkeUnitFrame)
 public:
  // The magnitude shown is "LENGTH"; value is the initial value.
  KROCkeUnitFrame(KRODialog* parent, const char* name, double value = 0.0, int style = 0);
  void Set(double value);
  double GetValue() const;

 protected:
  ~KROCkeUnitFrame() override = default;
};

// A message box: a title and a text, with OK (and yes and no) answers
// notified as a panel's.
class KRO_APPFRAME_EXPORT KRODlgNotify : public KRODlgDialog {
  KRO_DECLARE_CLASS(KRODlgNotify)
 public:
  KRODlgNotify(KRODialog* parent, const char* name, int style = 0) : KRODlgDialog(parent, name, style) {}
  void SetTitle(const char* title) { _title = title ? title : ""; }
  const char* GetTitle() const { return _title.c_str(); }
  void SetText(const char* text) { _text = text ? text : ""; }
  const char* GetText() const { return _text.c_str(); }
  KRONotification* GetNotifyYesNotification() const;
  KRONotification* GetNotifyNoNotification() const;

 protected:
  ~KRODlgNotify() override = default;

 private:
  std::string _title, _text;
};

#endif
