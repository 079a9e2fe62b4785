// The receivers of one connection and the dispatch of a received message.
#include <cstdio>
#include <new>
#include <vector>

#include "KROBusInternal.h"

// The table is a matrix stored by rows: the application class index picks the row, the message
// class index the column, and cell (a, m) lies at a * _columns + m.
KROBusReceiverTable::KROBusReceiverTable() : _cells(nullptr), _counts(nullptr), _columns(0), _rows(0) {}

KROBusReceiverTable::~KROBusReceiverTable() {
  for (int i = 0; i < _rows * _columns; ++i) delete[] _cells[i];
  delete[] _cells;
  delete[] _counts;
}

int KROBusReceiverTable::Rows() {
  std::lock_guard<std::mutex> g(_lock);
  return _rows;
}

int KROBusReceiverTable::Columns() {
  std::lock_guard<std::mutex> g(_lock);
  return _columns;
}

unsigned int KROBusReceiverTable::Count(int a, int m) {
  std::lock_guard<std::mutex> g(_lock);
  if (a < 0 || m < 0 || a >= _rows || m >= _columns) return 0;
  return _counts[a * _columns + m];
}

unsigned int KROBusReceiverTable::Room(int a, int m) {
  std::lock_guard<std::mutex> g(_lock);
  if (a < 0 || m < 0 || a >= _rows || m >= _columns) return 0;
  unsigned int n = _counts[a * _columns + m];
  // Receivers are stored in steps of 5, as Add allocates them: 5 receivers give 5, and 6 give 10.
  return n == 0 ? 0 : ((n - 1) / 5) * 5 + 5;
}

HRESULT KROBusReceiverTable::Add(int a, int m, const KROIMessageReceiver_var& receiver) {
  // The limits keep the matrix to at most 64 * 2^20 = 2^26 cells, so the int cell indexes cannot
  // overflow.
  if (a < 0 || m < 0 || a >= 64 || m >= (1 << 20)) return E_FAIL;
  std::lock_guard<std::mutex> g(_lock);
  if (a >= _rows || m >= _columns) {
    int rows = a + 1 > _rows ? a + 1 : _rows;
    int columns = m + 1 > _columns ? m + 1 : _columns;
    size_t n = static_cast<size_t>(rows) * static_cast<size_t>(columns);
    KROIMessageReceiver_var** cells = new (std::nothrow) KROIMessageReceiver_var*[n];
    unsigned int* counts = new (std::nothrow) unsigned int[n];
    if (!cells || !counts) {
      delete[] cells;
      delete[] counts;
      return E_FAIL;
    }
    for (size_t i = 0; i < n; ++i) {
      cells[i] = nullptr;
      counts[i] = 0;
    }
    // Only the pointers move, but their places change with the column count: when 2 columns become
    // 5, cell (1, 1) goes from index 3 to 6.
    for (int r = 0; r < _rows; ++r)
      for (int c = 0; c < _columns; ++c) {
        cells[r * columns + c] = _cells[r * _columns + c];
        counts[r * columns + c] = _counts[r * _columns + c];
      }
    delete[] _cells;
    delete[] _counts;
    _cells = cells;
    _counts = counts;
    _rows = rows;
    _columns = columns;
  }
  int cell = a * _columns + m;
  unsigned int count = _counts[cell] + 1;
  // True for the 1st, 6th and 11th receiver. The 6th gets an array of 10, which then lasts up to
  // the 10th.
  if (count % 5 == 1) {
    // Room for count + 4: the earlier receivers move to the new array.
    KROIMessageReceiver_var* array = new (std::nothrow) KROIMessageReceiver_var[count + 4];
    if (!array) return E_FAIL;
    for (unsigned int i = 0; i + 1 < count; ++i) array[i] = _cells[cell][i];
    delete[] _cells[cell];
    _cells[cell] = array;
  }
  // Raised only once the room exists, so a failed allocation leaves the cell's receivers and count
  // unchanged.
  _counts[cell] = count;
  _cells[cell][count - 1] = receiver;
  return S_OK;
}

// Returns -1 when either class has no index, and 0 otherwise, even if no receiver was registered
// for the pair.
int KROBusReceiverTable::Dispatch(const char* appClass, const char* messageClass, KROICommMsg* message) {
  int a = KROBusAppClassFind(appClass);
  int m = KROBusMsgClassAddOrFind(messageClass);
  KROBusTraceLine("%s=>%d = %s=>%d\n", appClass ? appClass : "", a, messageClass ? messageClass : "", m);
  if (a == -1 || m == -1) return -1;
  // A snapshot keeps the receivers referenced while they run; receivers
  // registered meanwhile are called from the next message on.
  std::vector<KROIMessageReceiver_var> snapshot;
  {
    // Held only for the copy. The handlers run without it, so a handler may itself call Add.
    std::lock_guard<std::mutex> g(_lock);
    // The class tables can be larger than this matrix, which grows only in Add; an index outside
    // it means no receivers.
    if (a < _rows && m < _columns) {
      int cell = a * _columns + m;
      if (_cells[cell]) snapshot.assign(_cells[cell], _cells[cell] + _counts[cell]);
    }
  }
  for (KROIMessageReceiver_var& r : snapshot)
    if (!r.IsNull()) r->HandleMessage(message);
  return 0;
}
