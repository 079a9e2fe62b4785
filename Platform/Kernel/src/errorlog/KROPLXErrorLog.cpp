/*
 * Keeps the latest errors in a bounded queue and one global pointer to the active log. Set answers
 * the log it replaces, so that a caller can put it back later.
 */
#include "KROPLXErrorLog.h"

#include "KROError.h"

namespace {
KROPLXErrorLog* g_activeLog = nullptr;
}

KROPLXErrorLog::KROPLXErrorLog(int capacity) : _capacity(capacity > 0 ? capacity : 1), _dropped(0) {}

KROPLXErrorLog::~KROPLXErrorLog() {
  // A destroyed log must not stay active, or Get would answer a dangling pointer.
  if (g_activeLog == this) g_activeLog = nullptr;
}

KROPLXErrorLog* KROPLXErrorLog::Get() { return g_activeLog; }

KROPLXErrorLog* KROPLXErrorLog::Set(KROPLXErrorLog* log) {
  KROPLXErrorLog* previous = g_activeLog;
  g_activeLog = log;
  return previous;
}

void KROPLXErrorLog::Log(const char* text, const KROError* error) {
  Entry entry;
  entry.text = text ? text : "";
  if (error) {
    entry.className = error->IsA() ? error->IsA() : "";
    entry.catalog = error->GetCatalogName();
    entry.key = error->GetMsgId();
    entry.number = error->GetId();
    entry.paramCount = error->GetNLSParameterCount();
    entry.message = error->GetMessageText();
  }
  // At capacity the oldest entry makes room: with capacity 2, a third call drops the first and
  // counts it.
  if (static_cast<int>(_entries.size()) >= _capacity) {
    _entries.pop_front();
    ++_dropped;
  }
  _entries.push_back(std::move(entry));
}

const KROPLXErrorLog::Entry* KROPLXErrorLog::GetEntry(int position) const {
  // Positions run from 1, the oldest entry kept.
  if (position < 1 || position > GetCount()) return nullptr;
  return &_entries[static_cast<size_t>(position - 1)];
}

void KROPLXErrorLog::Clear() {
  _entries.clear();
  _dropped = 0;
}
