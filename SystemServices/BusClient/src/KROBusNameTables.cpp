// The process-wide application-class and message-class tables, and the
// message classes admitted for reception.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "KROBBMessage.h"
#include "KROBusInternal.h"

namespace {

// Not recursive: the functions ending in Locked expect it to be held already, and code that holds
// it must not call the public functions below.
std::mutex& TableLock() {
  static std::mutex* m = new std::mutex;
  return *m;
}

// Application classes: 64 cells of 32 bytes.
char g_appCells[64][32];
int g_appCount = 0;

// Message classes: pointers to cells of 64 bytes, growing by 64 cells.
char** g_msgCells = nullptr;
// Cells below g_msgCount hold names; those from there up to g_msgCapacity are allocated but still
// free.
int g_msgCount = 0;
int g_msgCapacity = 0;

// Compares the whole width, so names that agree in their first width characters count as the same.
// A name that fills its cell needs no terminator.
bool SameName(const char* cell, const char* name, unsigned int width) {
  char cut[65];
  KROBusCopyName(cut, name, width);
  return std::memcmp(cell, cut, width) == 0;
}

int AppFindLocked(const char* name) {
  for (int i = 0; i < g_appCount; ++i)
    if (SameName(g_appCells[i], name, 32)) return i;
  return -1;
}

int MsgFindLocked(const char* name) {
  for (int i = 0; i < g_msgCount; ++i)
    if (SameName(g_msgCells[i], name, 64)) return i;
  return -1;
}

// Classes admitted for reception, cut to 64 characters.
std::set<std::string>& Admitted() {
  static std::set<std::string>* s = new std::set<std::string>;
  return *s;
}
// Registration and query both cut the name, so a 70-character class matches on its first 64
// characters.
std::string Cut64(const char* name) {
  char cut[65] = {0};
  KROBusCopyName(cut, name, 64);
  return cut;
}

}  // namespace

// Entries are not moved or removed, so an index once returned stays valid. A null name, or a new
// name when all 64 cells are taken, gives -1.
int KROBusAppClassAddOrFind(const char* appClass) {
  if (!appClass) return -1;
  std::lock_guard<std::mutex> g(TableLock());
  int i = AppFindLocked(appClass);
  if (i >= 0) return i;
  if (g_appCount >= 64) return -1;
  KROBusCopyName(g_appCells[g_appCount], appClass, 32);
  return g_appCount++;
}

int KROBusAppClassFind(const char* appClass) {
  if (!appClass) return -1;
  std::lock_guard<std::mutex> g(TableLock());
  return AppFindLocked(appClass);
}

int KROBusMsgClassAddOrFind(const char* messageClass) {
  if (!messageClass) return -1;
  std::lock_guard<std::mutex> g(TableLock());
  int i = MsgFindLocked(messageClass);
  if (i >= 0) return i;
  // The first name raises the capacity from 0 to 64, and the 65th raises it to 128.
  if (g_msgCount >= g_msgCapacity) {
    // The existing cells keep their places; only the pointer array moves.
    int capacity = g_msgCapacity + 64;
    char** cells = static_cast<char**>(std::calloc(static_cast<size_t>(capacity), sizeof(char*)));
    if (!cells) return -1;
    for (int k = 0; k < g_msgCapacity; ++k) cells[k] = g_msgCells[k];
    for (int k = g_msgCapacity; k < capacity; ++k) {
      cells[k] = static_cast<char*>(std::calloc(64, 1));
      if (!cells[k]) {
        // Frees only the cells made in this call. The old array is still in place, so a failed
        // growth leaves the table as it was.
        for (int j = g_msgCapacity; j < k; ++j) std::free(cells[j]);
        std::free(cells);
        return -1;
      }
    }
    std::free(g_msgCells);
    g_msgCells = cells;
    g_msgCapacity = capacity;
  }
  KROBusCopyName(g_msgCells[g_msgCount], messageClass, 64);
  return g_msgCount++;
}

int KROBusMsgClassFind(const char* messageClass) {
  if (!messageClass) return -1;
  std::lock_guard<std::mutex> g(TableLock());
  return MsgFindLocked(messageClass);
}

int KROBusMsgClassCapacity() {
  std::lock_guard<std::mutex> g(TableLock());
  return g_msgCapacity;
}

// Message class indexes given out earlier lose their meaning here. The counters return to zero, so
// a later add starts from an empty table. Application classes and admitted classes are not
// touched.
void KROBusReleaseNameTables() {
  std::lock_guard<std::mutex> g(TableLock());
  for (int k = 0; k < g_msgCapacity; ++k) std::free(g_msgCells[k]);
  std::free(g_msgCells);
  g_msgCells = nullptr;
  g_msgCount = 0;
  g_msgCapacity = 0;
}

// Admission is separate from the index table: it gives the class no index, and adding a class
// there does not admit it.
HRESULT KROBusRegisterMessageClass(const char* messageClass) {
  if (!messageClass || !*messageClass) return E_FAIL;
  std::lock_guard<std::mutex> g(TableLock());
  Admitted().insert(Cut64(messageClass));
  return S_OK;
}

int KROBusIsMessageClassRegistered(const char* messageClass) {
  if (!messageClass || !*messageClass) return 0;
  std::lock_guard<std::mutex> g(TableLock());
  return Admitted().count(Cut64(messageClass)) ? 1 : 0;
}
