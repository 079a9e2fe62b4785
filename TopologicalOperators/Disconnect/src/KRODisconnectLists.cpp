// Messages of the engine's lists and iteration sets, and the request record.
#include "KRODisconnectLists.h"

#include "KROPLXDebug.h"
#include "KROPLXOutput.h"

// Writes list and set messages only while tracing is on, and keeps an owned table of integer pairs
// for lookup by first value.
void KRODisconnectListMessage(const char* text) {
  if (KROPLXDebug::TraceOn > 0) KROPLXOutput::std_err << text << "\n";
}

void KRODisconnectSetMessage(const char* text) {
  if (KROPLXDebug::TraceOn > 0) KROPLXOutput::std_out << text << "\n";
}

KROConnectionCreationRequest::KROConnectionCreationRequest(int count, const int* firsts, const int* seconds)
    : _count(count) {
  for (int i = 0; i < count; ++i) _pairs.Add(new KROCcrPair{firsts[i], seconds[i]});
}

KROConnectionCreationRequest::~KROConnectionCreationRequest() {
  for (int i = 0; i < _pairs.Size(); ++i) delete _pairs[i];
}

// Searches in insertion order, so with duplicate keys the earliest pair wins. On a miss the result
// is 0 and second keeps its old value.
int KROConnectionCreationRequest::Find(int key, int& second) const {
  for (int i = 0; i < _pairs.Size(); ++i) {
    if (_pairs[i]->first == key) {
      second = _pairs[i]->second;
      return 1;
    }
  }
  return 0;
}
