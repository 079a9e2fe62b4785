#ifndef KRODisconnectSplit_h
#define KRODisconnectSplit_h
// Working records of the split of one region by newly placed skins.
#include "KRODisconnectEngine.h"

// Per-cell record while a split runs.
struct KROSplitMark {
  KRODiscoConnector* connector = nullptr;
  KRODiscoSkin* discoSkin = nullptr;
  KROWorkCell* regionCell = nullptr;
  int flag = 0;
};

// Whether two skins share a connector cell.
bool KROShareConnector(const KROWorkCell* a, const KROWorkCell* b);

#endif
