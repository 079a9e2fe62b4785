#ifndef KROSolutionCursor_h
#define KROSolutionCursor_h
// The cursor of an operator's list of solutions (points, curves, pieces),
// walked by Beginning / Next: Beginning sets it before the first solution;
// Next moves it to the following one and answers 1, or answers 0 when there
// is none after it. Once Next went past the last solution, either the last
// one stays current (KeepLast) or none is (Clear), as the operator's
// interface says.
class KROSolutionCursor {
 public:
  enum PastEnd { KeepLast, Clear };
  explicit KROSolutionCursor(PastEnd pastEnd) : _pastEnd(pastEnd) {}

  void Beginning() { _index = -1; }
  // Makes solution `index` (from 0) the current one.
  void SetCurrent(int index) { _index = index; }
  int Next(int count) {
    if (_index + 1 >= count) {
      if (_pastEnd == Clear) _index = -1;
      return 0;
    }
    ++_index;
    return 1;
  }
  // The current solution (from 0) among count, -1 when there is none.
  int Current(int count) const { return _index >= 0 && _index < count ? _index : -1; }
  // Solution i (from 1), or the current one when i is 0 or less, as an index
  // from 0 among count; -1 when there is no such solution.
  int Pick(int i, int count) const { return i > 0 ? (i <= count ? i - 1 : -1) : Current(count); }

 private:
  int _index = -1;
  PastEnd _pastEnd;
};

#endif
