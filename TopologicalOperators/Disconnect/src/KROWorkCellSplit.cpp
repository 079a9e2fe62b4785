// Split of a region by the skins newly placed in it: sheets (disco skins)
// with two sides, 2-connectors pairing the sides that face each other at
// every border, regions of sides, the two outer regions and the holes.
#include <memory>
#include <vector>

#include "KRODisconnectSplit.h"
#include "KROPLXDebug.h"
#include "KROPLXOutput.h"

namespace {

// Divides one region cell along the skins placed in it and returns the new cell, or null when no
// sheet separates two regions. Split hangs marks on the cells, groups skins into sheets, gives
// each unsided sheet a second side, pairs sides at branching borders until two are left per
// connector, and floods those pairs into regions of sides. Two regions are then picked as outer,
// the rest are assigned to one or the other, and the boundary links are shared out. The steps
// share SplitData and the marks and must run in this order.
int g_discoSkinIds = 1;
int g_connectorIds = 1;
int g_regionIds = 1;
int g_splitIds = 1;

KROPLXOutput& Out() { return KROPLXOutput::std_out; }

// ---------------------------------------------------------------- marks

KROSplitMark* MarkOf(const KROWorkCell* cell) { return cell->GetMark(); }
// Unlike MarkOf, treats a missing mark as an error, so it works only on cells that InitMarks
// reached and before ClearMarks.
KROSplitMark& CheckedMark(const KROWorkCell* cell) {
  KROSplitMark* m = cell->GetMark();
  if (!m) KRODisconnectBadError("Assert, null pointer found");
  return *m;
}
int FlagOf(const KROWorkCell* cell) { return CheckedMark(cell).flag; }
KRODiscoSkin* DiscoSkinOfCell(const KROWorkCell* cell) { return MarkOf(cell) ? MarkOf(cell)->discoSkin : nullptr; }
KROWorkCell* RegionOf(const KROWorkCell* cell) { return MarkOf(cell) ? MarkOf(cell)->regionCell : nullptr; }

// ---------------------------------------------------------------- flags

int LR(int o) {
  if (o != 1 && o != 2) KRODisconnectBadError("Flags::LR, bad input orientation, not left or right");
  return o;
}
int InvertLR(int o) {
  if (o != 1 && o != 2) KRODisconnectBadError("Flags::InvertLR, bad input orientation, not left or right");
  return o == 1 ? 2 : 1;
}
// Combines orientations as signs multiply, with 1 as the neutral value: Product(1, 2) is 2 and
// Product(2, 2) is 1. The second argument is checked only when the first is 2.
int Product(int o1, int o2) {
  if (o1 != 1 && o1 != 2) KRODisconnectBadError("Flags::Product, bad input orientation, not left or right");
  return o1 == 1 ? o2 : InvertLR(o2);
}
bool IsLeft(int o) { return LR(o) == 1; }

}  // namespace

// ---------------------------------------------------------------- disco skins

class KRODiscoSkin {
 public:
  KRODiscoSkin(int dangling, int role) : _id(g_discoSkinIds++), _dangling(dangling), _cells(new KROWorkCellList), _role(role) {}
  ~KRODiscoSkin() {
    // Side 2 borrows the cell list of side 1, so it must not free it; otherwise the shared list
    // would be deleted twice.
    if (_role != 2) delete _cells;
  }
  KRODiscoSkin(const KRODiscoSkin&) = delete;
  KRODiscoSkin& operator=(const KRODiscoSkin&) = delete;

  void addCell(KROWorkCell* cell) {
    if (_otherSide) KRODisconnectBadError("DiscoSkin::addCell, can't Add after splitting");
    _cells->Add(cell);
  }
  void setOwner(KRODiscoRegion* region) {
    if (!region) KRODisconnectBadError("DiscoSkin::setOwner, null argument");
    if (_owner == region) KRODisconnectBadError("DiscoSkin::setOwner, tried to set owner region twice");
    if (_owner) KRODisconnectBadError("DiscoSkin::setOwner, tried to give two different owners");
    _owner = region;
  }
  // The mark of a cell names the side that collected it, so side 2 recognises its cells through
  // _otherSide. Both sides answer true for the same cell.
  bool contains(const KROWorkCell* cell) const {
    KRODiscoSkin* ds = DiscoSkinOfCell(cell);
    return ds && (ds == this || ds == _otherSide);
  }
  KRODiscoSkin* createOtherSide() {
    // Oriented or dangling skins (-1) have a single side here, and sides 1 and 2 are already
    // split. CreateOtherSides relies on the null while it walks the list it is adding to.
    if (_role != 0) return nullptr;
    auto* other = new KRODiscoSkin(0, 2, _cells, this);
    _role = 1;
    _otherSide = other;
    return other;
  }
  void Dump(int brief) const {
    Out() << "skin " << _id << " ";
    if (!brief) {
      Out() << "role: " << KRODisconnectValueName(_role) << ", repulsion " << _repulsion << " ";
      if (_dangling) Out() << "dangling ";
      if (_otherSide) {
        Out() << "other side: ";
        _otherSide->Dump(1);
      }
      Out() << ": ";
      for (int i = 0; i < _cells->Size(); ++i) {
        Out() << KRODisconnectValueName(MarkOf((*_cells)[i]) ? MarkOf((*_cells)[i])->flag : -2) << " ";
        (*_cells)[i]->Dump(1);
      }
      Out() << "\n";
    }
  }

  int _id;
  // Zero means no label yet. Two sides with opposite labels, such as 3 and -3, may not be paired
  // with each other.
  int _repulsion = 0;
  KRODiscoSkin* _otherSide = nullptr;
  int _dangling;
  KROWorkCellList* _cells;
  KRODiscoRegion* _owner = nullptr;
  // -1 is a dangling skin or one oriented beforehand, 0 a sheet still without sides, 1 and 2 the
  // two sides of a split sheet.
  int _role;

 private:
  KRODiscoSkin(int dangling, int role, KROWorkCellList* cells, KRODiscoSkin* other)
      : _id(g_discoSkinIds++), _otherSide(other), _dangling(dangling), _cells(cells), _role(role) {}
};

namespace {

// Limits a walk to skins that bound the region being split and are not dangling. Skins of
// neighbouring regions have a mark without regionCell and so do not count.
bool IsActive(const KROWorkCell* skin) {
  const KROSplitMark* m = MarkOf(skin);
  if (!m || !m->regionCell) return false;
  return !m->discoSkin || !m->discoSkin->_dangling;
}

// Consistency of two skins, each taken as its flag says, across connector c.
bool IsConsistent(const KROWorkCell* a, const KROWorkCell* b, const KROWorkCell* c) {
  // True when an odd number of the four tests is left. Flags 1 and 1 with link orientations 1 and
  // 2 give three, so true; link orientations 1 and 1 give four, so false. A flag of 0 is an error
  // here.
  return IsLeft(FlagOf(a)) ^ IsLeft(FlagOf(b)) ^ IsLeft(c->GetLink(a)->GetOrientation()) ^
         IsLeft(c->GetLink(b)->GetOrientation());
}

// Counted multiset of disco skins.
class DiscoSkinBag {
 public:
  void add(KRODiscoSkin* ds) {
    if (!ds) return;
    const int i = _entries.Index(IntSkinPair(ds));
    if (i >= 0)
      _entries[i].count++;
    else
      _entries.Add(IntSkinPair(ds));
    ++_total;
  }
  void remove(KRODiscoSkin* ds) {
    const int i = _entries.Index(IntSkinPair(ds));
    // An absent skin leaves the total alone, so reduce must be given skins that the bag holds.
    if (i < 0) return;
    if (_entries[i].count == 0) KRODisconnectBadError("DiscoSkinBag::operator -=, malformed element");
    if (_entries[i].count == 1) {
      _entries.RemoveByIndex(i);
      // Later entries move down by one. If entry 1 was just returned, the cursor is 2; after its
      // removal it must be 1, or next would skip an entry.
      if (i < _cursor) --_cursor;
    } else {
      _entries[i].count--;
    }
    --_total;
  }
  int count(KRODiscoSkin* ds) const {
    const int i = _entries.Index(IntSkinPair(ds));
    return i < 0 ? 0 : _entries[i].count;
  }
  int total() const { return _total; }
  int size() const { return _entries.Size(); }
  IntSkinPair entry(int k) const { return _entries[k]; }
  void begin() {
    if (_cursor != 0 && KROPLXDebug::TraceOn > 0)
      KROPLXOutput::std_err << "DiscoSkinBag: Warning: possible nested loop bug" << "\n";
    _cursor = 0;
  }
  IntSkinPair next() {
    if (_cursor >= _entries.Size()) {
      _cursor = 0;
      return IntSkinPair();
    }
    return _entries[_cursor++];
  }
  bool operator==(const DiscoSkinBag& o) const {
    if (_entries.Size() != o._entries.Size()) return false;
    for (int i = 0; i < _entries.Size(); ++i)
      if (o._entries.Index(_entries[i]) < 0) return false;
    return true;
  }

 private:
  int _cursor = 0;
  int _total = 0;
  IntSkinPairList _entries;
};

struct SplitData;

}  // namespace

// ---------------------------------------------------------------- connectors

class KRODiscoConnector {
 public:
  explicit KRODiscoConnector(KROWorkCell* cell) : _id(g_connectorIds++), _cell(cell) {}
  void addSkin(KRODiscoSkin* ds) { _bag.add(ds); }
  // Reads the pair of a finished connector. A single entry with count 2 is a side paired with
  // itself, and then a and b are equal.
  void skinsAB(KRODiscoSkin*& a, KRODiscoSkin*& b) const {
    const IntSkinPair e0 = _bag.entry(0);
    a = e0.pointer;
    b = nullptr;
    if (e0.count == 1)
      b = _bag.entry(1).pointer;
    else if (e0.count == 2)
      b = a;
    else
      KRODisconnectBadError("Connector::skinsAB, bad skins list");
    if (!a || !b) KRODisconnectBadError("Connector::skinsAB, not 2-connector");
  }
  // Moves one occurrence of a and one of b to a new connector on the same cell. The minimum of 4
  // ensures that at least a pair stays here. The caller must put the result into spl.connectors,
  // which owns it.
  KRODiscoConnector* reduce(KRODiscoSkin* a, KRODiscoSkin* b) {
    if (_bag.total() < 4) KRODisconnectBadError("Connector::reduce, connector too small");
    _bag.remove(a);
    _bag.remove(b);
    auto* c = new KRODiscoConnector(_cell);
    c->addSkin(a);
    c->addSkin(b);
    return c;
  }
  void splitRule1(SplitData& spl);
  bool splitRule2(const KRODiscoConnector& q, SplitData& spl);
  bool reduceByPairing(SplitData& spl);
  int incidence(KRODiscoSkin* a, KRODiscoSkin* b) const;
  void setRepulsion(KRODiscoConnector& y, SplitData& spl);
  void Dump(int brief) const {
    Out() << "connector " << _id << " ";
    if (!brief) {
      Out() << " -> ";
      for (int i = 0; i < _bag.size(); ++i) {
        const IntSkinPair e = _bag.entry(i);
        Out() << e.count;
        if (e.count > 1) Out() << " x ";
        e.pointer->Dump(1);
      }
    }
    Out() << "\n";
  }

  int _id;
  DiscoSkinBag _bag;
  KROWorkCell* _cell;
};

// ---------------------------------------------------------------- regions

class KRODiscoRegion {
 public:
  KRODiscoRegion(KROWorkCell* cell, int proper) : _cell(cell), _id(g_regionIds++), _proper(proper) {}
  ~KRODiscoRegion() {
    for (int i = 0; i < _skins.Size(); ++i) delete _skins[i];
  }
  KRODiscoRegion(const KRODiscoRegion&) = delete;
  KRODiscoRegion& operator=(const KRODiscoRegion&) = delete;

  void addSkin(KRODiscoSkin* ds) {
    // A repeated skin has to stop here, since setOwner reports a second call for the same region
    // as an error.
    if (_skins.Index(ds) >= 0) return;
    _skins.Add(ds);
    ds->setOwner(this);
    // With both its sides in one region the sheet separates nothing, so the region becomes
    // degenerate and inside no longer accepts it as a container.
    if (ds->_otherSide && ds->_otherSide->_owner == this) _proper = 0;
  }
  // Treats the cell lists of the skins as one sequence: with lists of 3 and 2 cells, k = 3 is the
  // first cell of the second list and k = 5 gives null, which callers take as the end.
  KROWorkCell* getCells(int k) const {
    int n = 0;
    for (int i = 0; i < _skins.Size(); ++i) {
      const KRODiscoSkin* ds = _skins[i];
      if (ds->_role < -1 || ds->_role > 2) KRODisconnectBadError("Region::getCells, bad skin orientation value detected");
      // Both sides share one list, so without this skip its cells would come twice.
      if (ds->_role == 2 && ds->_otherSide && ds->_otherSide->_owner == this) continue;
      if (k < n + ds->_cells->Size()) return (*ds->_cells)[k - n];
      n += ds->_cells->Size();
    }
    return nullptr;
  }
  void orderedCells(KROWorkCellList& list) const {
    for (int k = 0;; ++k) {
      KROWorkCell* c = getCells(k);
      if (!c) break;
      list.Add(c);
    }
    // Brings a cell that shares a connector with entry i to place i + 1, so that neighbours follow
    // each other where possible. For A, C, B with A touching only B, the result is A, B, C.
    for (int i = 0; i + 1 < list.Size(); ++i) {
      for (int j = i + 1; j < list.Size(); ++j) {
        if (KROShareConnector(list[i], list[j])) list.Swap(i + 1, j);
      }
    }
  }
  KRODiscoSkin* discoSkinOf(const KROWorkCell* cell) const {
    for (int i = 0; i < _skins.Size(); ++i)
      if (_skins[i]->contains(cell)) return _skins[i];
    return nullptr;
  }
  int isDegenerate() const {
    if (!_proper) return 1;
    for (int i = 0; i < _skins.Size(); ++i)
      if (!_skins[i]->_otherSide || _skins[i]->_otherSide->_owner != this) return 0;
    return 1;
  }
  int isMatterOutside() const {
    KROWorkCellList cells;
    orderedCells(cells);
    // Entry i belongs to cells[i], so the flags can be filled only after the cells are ordered.
    int* flags = new int[cells.Size() > 0 ? cells.Size() : 1];
    for (int i = 0; i < cells.Size(); ++i) {
      KRODiscoSkin* ds = discoSkinOf(cells[i]);
      flags[i] = ds && Product(FlagOf(cells[i]), ds->_role) == 1 ? 1 : 0;
    }
    return _cell->IsMatterOutside(cells, flags);
  }
  // Gives 1 when this region lies within other, 0 when it does not or when other cannot contain
  // anything, and 2 when each skin here is the opposite side of one in other, which leaves no cell
  // to test.
  int inside(const KRODiscoRegion& other) const {
    if (&other == this) KRODisconnectBadError("Region::inside, called with aliasing");
    if (other._skins.Size() == 0 || other._skins[0]->_role == 0 || !other._proper) return 0;
    // A sheet shared with other lies on its boundary, where a containment test tells nothing, so
    // the test cell is taken from a skin that is not shared.
    const KRODiscoSkin* free = nullptr;
    for (int i = 0; i < _skins.Size() && !free; ++i)
      if (!_skins[i]->_otherSide || _skins[i]->_otherSide->_owner != &other) free = _skins[i];
    if (!free) return 2;
    KROWorkCell* first = (*free->_cells)[0];
    KROWorkCellList cells;
    other.orderedCells(cells);
    std::unique_ptr<void*[]> ids(new void*[cells.Size() > 0 ? cells.Size() : 1]);
    for (int i = 0; i < cells.Size(); ++i) ids[i] = cells[i]->GetClientId();
    return IsContained(_cell->GetEngine(), first->GetClientId(), cells.Size(), ids.get()) ? 1 : 0;
  }
  void Dump(int brief) const {
    Out() << "region " << _id << " bounding ";
    _cell->Dump(1);
    if (!brief) {
      Out() << "-> ";
      for (int i = 0; i < _skins.Size(); ++i) {
        Out() << "(";
        _skins[i]->Dump(1);
        Out() << ") ";
        for (int j = 0; j < _skins[i]->_cells->Size(); ++j) (*_skins[i]->_cells)[j]->Dump(1);
      }
    }
    Out() << "\n";
  }
  KROWorkCell* _cell;
  int _id;
  int _proper;
  DiscoSkinList _skins;
};

namespace {

// ---------------------------------------------------------------- split data

struct SplitData {
  SplitData() : id(g_splitIds++) {
    // Numbering starts again for each split, so ids in a dump are unique only within one split.
    g_discoSkinIds = 1;
    g_connectorIds = 1;
    g_regionIds = 1;
  }
  ~SplitData() {
    for (int i = 0; i < connectors.Size(); ++i) delete connectors[i];
    // BuildRegions takes skins out of this list as it hands them to regions, which delete their
    // own. A skin in both places would be freed twice.
    for (int i = 0; i < skins.Size(); ++i) delete skins[i];
    for (int i = 0; i < regions.Size(); ++i) {
      KRODiscoRegion* r = regions[i];
      // The outer regions are deleted below, so one that is still listed here has to be passed
      // over.
      if (r == outerRegion1 || r == outerRegion2) {
        if (KROPLXDebug::TraceOn > 0) {
          Out() << "\nDestructeur de SplitData";
          Out() << (r == outerRegion1 ? "WARNING !!!!! outerRegion1 == r\n" : "WARNING !!!!! outerRegion2 == r\n");
          r->Dump(0);
        }
        continue;
      }
      delete r;
    }
    delete outerRegion1;
    delete outerRegion2;
    for (int i = 0; i < innerRegions1.Size(); ++i) delete innerRegions1[i];
    for (int i = 0; i < innerRegions2.Size(); ++i) delete innerRegions2[i];
  }
  SplitData(const SplitData&) = delete;
  SplitData& operator=(const SplitData&) = delete;

  template <class List>
  static void DumpAll(const char* heading, const List& list) {
    Out() << heading << "\n";
    for (int i = 0; i < list.Size(); ++i) list[i]->Dump(0);
  }
  static void DumpOuter(const KRODiscoRegion* region, const char* undefined) {
    if (region) {
      Out() << ": ";
      region->Dump(1);
    } else {
      Out() << undefined;
    }
  }
  void Dump() const {
    Out() << "Beginning of SplitData::Dump() " << "\n";
    DumpAll("connectorCells: ", connectorCells);
    Out() << "\n";
    DumpAll("skins: ", skins);
    DumpAll("connectors: ", connectors);
    DumpAll("regions: ", regions);
    Out() << "outer regions #1 and #2. #1 is";
    DumpOuter(outerRegion1, " undefined, ");
    Out() << "and #2 is";
    DumpOuter(outerRegion2, " also undefined.");
    Out() << "\n";
    if (nested)
      Out() << "outerRegion2 is inside a hole in outerRegion1" << "\n";
    else if (outerRegion1 && outerRegion2)
      Out() << "outer region1 and outer region2 are side by side" << "\n";
    DumpAll("innerRegions1: ", innerRegions1);
    DumpAll("innerRegions2: ", innerRegions2);
    Out() << "end of SplitData::Dump() " << "\n";
  }

  KROWorkCellList connectorCells;
  DiscoSkinList skins;
  ConnectorList connectors;
  RegionList regions;
  KRODiscoRegion* outerRegion1 = nullptr;
  KRODiscoRegion* outerRegion2 = nullptr;
  int nested = 0;
  RegionList innerRegions1;
  RegionList innerRegions2;
  int nextRepulsion = 1;
  int id;
};

}  // namespace

// ---------------------------------------------------------------- connector rules

void KRODiscoConnector::splitRule1(SplitData& spl) {
  if (_bag.total() <= 3) KRODisconnectBadError("Connector::splitRule1, bad degree");
  _bag.begin();
  for (IntSkinPair e = _bag.next(); e.pointer; e = _bag.next()) {
    // A side that occurs twice is paired with itself. The total is tested each time because reduce
    // lowers it: of two sides with count 2, the first is split off and the second stays as the
    // final pair.
    if (e.count == 2 && _bag.total() > 3) {
      spl.connectors.Add(reduce(e.pointer, e.pointer));
    } else if (e.count >= 3) {
      KRODisconnectBadError("Connector::splitRule1, bug in connector data");
    } else if (e.count <= 0) {
      KRODisconnectBadError("Connector::splitRule1, bug in list software");
    }
  }
}

bool KRODiscoConnector::splitRule2(const KRODiscoConnector& q, SplitData& spl) {
  KRODiscoSkin *a, *b;
  q.skinsAB(a, b);
  // A side paired with itself says nothing about how two different sides meet, so nothing is
  // carried over from q.
  if (a == b) return false;
  if (_bag.total() <= 2) KRODisconnectBadError("Connector::splitRule2, bad call");
  if (_bag.count(a) > 0 && _bag.count(b) > 0) {
    spl.connectors.Add(reduce(a, b));
    return true;
  }
  return false;
}

int KRODiscoConnector::incidence(KRODiscoSkin* a, KRODiscoSkin* b) const {
  if (b == a->_otherSide) return 0;
  if (a->_repulsion != 0 && a->_repulsion + b->_repulsion == 0) return 0;
  KROWorkCellList above;
  _cell->HigherCells(above);
  KROWorkCell *sa = nullptr, *sb = nullptr;
  // Since contains accepts either side, the cells are found for a side 2 as well. If a sheet has
  // two cells at this border, the last one counts.
  for (int i = 0; i < above.Size(); ++i) {
    if (a->contains(above[i])) sa = above[i];
    if (b->contains(above[i])) sb = above[i];
  }
  if (!sa || !sb) {
    if (KROPLXDebug::TraceOn > 0) {
      Out() << "Error: ";
      a->Dump(1);
      b->Dump(1);
      _cell->Dump(1);
    }
    KRODisconnectBadError("Connector::incidence, bad skins passed in");
  }
  const bool c = IsConsistent(sa, sb, _cell);
  // Flags describe side 1. From side 2 the direction is reversed, so the answer flips when exactly
  // one of the two is a side 2 and stands when both are.
  return ((a->_role == 2) == (b->_role == 2)) ? c : !c;
}

bool KRODiscoConnector::reduceByPairing(SplitData& spl) {
  if (_bag.size() != 4) return false;
  KRODiscoSkin* e[4];
  for (int i = 0; i < 4; ++i) e[i] = _bag.entry(i).pointer;
  // These are the three ways to form two pairs from four. For boundary skins A and B and a wall
  // with sides W and W', joining W to W' is refused, so orientation decides between the other two.
  const int pairings[3][4] = {{0, 1, 2, 3}, {0, 2, 1, 3}, {0, 3, 1, 2}};
  int passed = 0, which = -1;
  for (int p = 0; p < 3; ++p) {
    const int* k = pairings[p];
    if (incidence(e[k[0]], e[k[1]]) && incidence(e[k[2]], e[k[3]])) {
      ++passed;
      which = p;
    }
  }
  // An ambiguous connector is left for a later round, when pairings found elsewhere or new
  // repulsion labels may settle it.
  if (passed != 1) return false;
  KRODiscoConnector* created = reduce(e[pairings[which][0]], e[pairings[which][1]]);
  spl.connectors.Add(created);
  setRepulsion(*created, spl);
  return true;
}

void KRODiscoConnector::setRepulsion(KRODiscoConnector& y, SplitData& spl) {
  KRODiscoSkin *x0, *x1, *y0, *y1;
  skinsAB(x0, x1);
  y.skinsAB(y0, y1);
  // Partners share a label, so after the fill a pair has labels on both skins or on neither.
  auto fill = [](KRODiscoSkin* s, KRODiscoSkin* t) {
    if (s->_repulsion == 0 && t->_repulsion != 0) s->_repulsion = t->_repulsion;
    if (t->_repulsion == 0 && s->_repulsion != 0) t->_repulsion = s->_repulsion;
  };
  fill(x0, x1);
  fill(y0, y1);
  const bool xl = x0->_repulsion != 0 && x1->_repulsion != 0;
  const bool yl = y0->_repulsion != 0 || y1->_repulsion != 0;
  const bool xAny = x0->_repulsion != 0 || x1->_repulsion != 0;
  if (xl && !yl) {
    y0->_repulsion = -x0->_repulsion;
    y1->_repulsion = -x1->_repulsion;
  } else if (yl && !xAny) {
    x0->_repulsion = -y0->_repulsion;
    x1->_repulsion = -y1->_repulsion;
  } else if (!xAny && !yl) {
    // With nextRepulsion at 1, one pair gets 1 and the other -1. From then on incidence refuses to
    // join a side of one with a side of the other, because the sum is 0.
    const int n = spl.nextRepulsion++;
    x0->_repulsion = x1->_repulsion = n;
    y0->_repulsion = y1->_repulsion = -n;
  }
}

// ---------------------------------------------------------------- the split

namespace {

// Collects a sheet by recursion across each border where exactly one other active skin meets it.
// None means a free edge and several mean a branch, and both stop it. A skin that already has a
// sheet ends the recursion, so closed sheets finish too.
void SkinPropagation(KROWorkCell* previous, KROWorkCell* connector, KROWorkCell* skin, KRODiscoSkin* ds) {
  if (DiscoSkinOfCell(skin)) return;
  KROSplitMark& m = CheckedMark(skin);
  if (!ds->_dangling && ds->_role == 0) {
    if (m.flag != 0) {
      if (KROPLXDebug::TraceOn > 0) {
        Out() << "hit fatal error due to cell:";
        skin->Dump(0);
      }
      KRODisconnectBadError("KROWorkCell::skinPropagation, internal error");
    }
    // Set before the test because IsConsistent reads this flag and rejects 0. The start skin has
    // no predecessor and keeps 1, which fixes the direction for the rest of the sheet.
    m.flag = 1;
    if (previous && !IsConsistent(previous, skin, connector)) m.flag = 2;
  }
  ds->addCell(skin);
  // Must precede the recursion, so that a neighbour cannot collect this skin again and a dangling
  // skin stops counting as active.
  m.discoSkin = ds;
  KROWorkCellList below;
  skin->LowerCells(below);
  for (int i = 0; i < below.Size(); ++i) {
    KROWorkCell* c = below[i];
    if (c == connector) continue;
    KROWorkCellList above;
    c->HigherCells(above);
    KROWorkCell* only = nullptr;
    int count = 0;
    for (int j = 0; j < above.Size(); ++j) {
      if (above[j] != skin && IsActive(above[j])) {
        ++count;
        only = above[j];
      }
    }
    if (count == 1) SkinPropagation(skin, c, only, ds);
  }
}

// Calls f (connector, skin above it) for every connector below a skin of the
// region and every skin above that connector.
template <class F>
void EachSkinAroundRegion(KROWorkCell* d, F f) {
  // A skin that touches several borders is visited several times, so f has to tolerate repeats.
  KROWorkCellList skins;
  d->LowerCells(skins);
  for (int i = 0; i < skins.Size(); ++i) {
    KROWorkCellList connectors;
    skins[i]->LowerCells(connectors);
    for (int k = 0; k < connectors.Size(); ++k) {
      KROWorkCellList above;
      connectors[k]->HigherCells(above);
      for (int j = 0; j < above.Size(); ++j) f(connectors[k], above[j]);
    }
  }
}

void InitMarks(KROWorkCell* d) {
  // Must come first: it gives skins of neighbouring regions an empty mark, and the loop below then
  // replaces the marks of the region's own skins.
  EachSkinAroundRegion(d, [](KROWorkCell*, KROWorkCell* skin) { skin->SetMark(new KROSplitMark); });
  KROWorkCellList skins;
  d->LowerCells(skins);
  for (int i = 0; i < skins.Size(); ++i) {
    auto* m = new KROSplitMark;
    m->regionCell = d;
    m->flag = d->GetLink(skins[i])->GetOrientation();
    skins[i]->SetMark(m);
    KROWorkCellList connectors;
    skins[i]->LowerCells(connectors);
    for (int k = 0; k < connectors.Size(); ++k) {
      auto* cm = new KROSplitMark;
      cm->regionCell = d;
      connectors[k]->SetMark(cm);
    }
  }
}

void ClearMarks(KROWorkCell* d) {
  EachSkinAroundRegion(d, [](KROWorkCell* connector, KROWorkCell* skin) {
    connector->SetMark(nullptr);
    skin->SetMark(nullptr);
  });
  KROWorkCellList skins;
  d->LowerCells(skins);
  for (int i = 0; i < skins.Size(); ++i) skins[i]->SetMark(nullptr);
}

void FindConnectorCells(KROWorkCell* d, SplitData& spl) {
  KROWorkCellList order;
  std::vector<int> counts;
  KROWorkCellList skins;
  d->LowerCells(skins);
  for (int i = 0; i < skins.Size(); ++i) {
    KROWorkCellList connectors;
    skins[i]->LowerCells(connectors);
    for (int k = 0; k < connectors.Size(); ++k) {
      int at = order.Index(connectors[k]);
      if (at < 0) {
        order.Add(connectors[k]);
        counts.push_back(0);
        at = order.Size() - 1;
      }
      ++counts[at];
    }
  }
  // Two is an ordinary border inside a sheet. One is a free edge, where a hair can start, and
  // three or more is a branch, as where a wall meets the skins on either side of it.
  for (int i = 0; i < order.Size(); ++i)
    if (counts[i] == 1 || counts[i] > 2) spl.connectorCells.Add(order[i]);
}

int ActiveSkinsAbove(const KROWorkCell* c, KROWorkCellList* out = nullptr) {
  KROWorkCellList above;
  c->HigherCells(above);
  int n = 0;
  for (int j = 0; j < above.Size(); ++j) {
    if (IsActive(above[j])) {
      ++n;
      if (out) out->Add(above[j]);
    }
  }
  return n;
}

void RemoveHairs(KROWorkCell* d, SplitData& spl) {
  // Taking away one hair can leave a new free edge behind, so passes repeat until one finds
  // nothing.
  bool created = true;
  while (created) {
    created = false;
    for (int i = 0; i < spl.connectorCells.Size(); ++i) {
      KROWorkCell* c = spl.connectorCells[i];
      KROWorkCellList above;
      c->HigherCells(above);
      KROWorkCell* hair = nullptr;
      int n = 0;
      for (int j = 0; j < above.Size(); ++j) {
        if (RegionOf(above[j]) == d && !DiscoSkinOfCell(above[j])) {
          ++n;
          hair = above[j];
        }
      }
      if (n != 1) continue;
      // The hair goes straight into a region of its own and not into spl.skins, so BuildRegions
      // does not pick it up. That region is created as not proper, which later gives its links
      // side -1.
      auto* ds = new KRODiscoSkin(1, -1);
      auto* region = new KRODiscoRegion(d, 0);
      spl.regions.Add(region);
      region->addSkin(ds);
      SkinPropagation(nullptr, c, hair, ds);
      created = true;
    }
  }
  // A border that had a hair and two other skins now has 2 and is plain sheet again, so it must
  // not become a connector. Walking backwards keeps removals from shifting entries still to come.
  for (int i = spl.connectorCells.Size() - 1; i >= 0; --i)
    if (ActiveSkinsAbove(spl.connectorCells[i]) < 3) spl.connectorCells.RemoveByIndex(i);
}

KRODiscoSkin* StartDiscoSkin(KROWorkCell* skin, KROWorkCell* through, SplitData& spl) {
  // The flag is read before SkinPropagation fills it in: nonzero is a skin oriented beforehand,
  // zero a sheet that will need two sides.
  auto* ds = new KRODiscoSkin(0, FlagOf(skin) != 0 ? -1 : 0);
  spl.skins.Add(ds);
  SkinPropagation(nullptr, through, skin, ds);
  return ds;
}

void BuildDiscoSkins(KROWorkCell* d, SplitData& spl) {
  for (int i = 0; i < spl.connectorCells.Size(); ++i) {
    auto* connector = new KRODiscoConnector(spl.connectorCells[i]);
    CheckedMark(spl.connectorCells[i]).connector = connector;
    spl.connectors.Add(connector);
  }
  KROWorkCellList pending = spl.connectorCells;
  while (pending.Size() > 0) {
    KROWorkCell* c = pending.Remove();
    KROWorkCellList active;
    ActiveSkinsAbove(c, &active);
    for (int j = 0; j < active.Size(); ++j) {
      if (!DiscoSkinOfCell(active[j])) StartDiscoSkin(active[j], c, spl);
      // Added once per cell, so a sheet that meets the border with two cells is counted twice.
      CheckedMark(c).connector->addSkin(DiscoSkinOfCell(active[j]));
    }
  }
  // Sheets that touch no branch, such as a lone closed shell, have not been reached yet and are
  // started here. Hairs already have a disco skin and are passed over.
  KROWorkCellList skins;
  d->LowerCells(skins);
  for (int i = 0; i < skins.Size(); ++i) {
    if (DiscoSkinOfCell(skins[i])) continue;
    KROWorkCellList below;
    skins[i]->LowerCells(below);
    StartDiscoSkin(skins[i], below.Size() > 0 ? below[below.Size() - 1] : nullptr, spl);
  }
}

// Enters each second side in the connectors as often as the first. Two boundary skins and one wall
// thus make 1 + 1 + 2 = 4. Sides appended during the walk are visited too, but have no further
// side to create.
void CreateOtherSides(SplitData& spl) {
  for (int i = 0; i < spl.skins.Size(); ++i) {
    KRODiscoSkin* ds = spl.skins[i];
    KRODiscoSkin* other = ds->createOtherSide();
    if (!other) continue;
    for (int k = 0; k < spl.connectors.Size(); ++k) {
      const int n = spl.connectors[k]->_bag.count(ds);
      for (int m = 0; m < n; ++m) spl.connectors[k]->addSkin(other);
    }
    spl.skins.Add(other);
  }
}

[[noreturn]] void NonTwoConnectors(KROWorkCell* d, SplitData& spl) {
  if (KROPLXDebug::TraceOn > 0) {
    Out() << "ERROR NON 2-CONNECTORS REMAIN, dumping boundary, spl";
    KROWorkCellList skins;
    d->LowerCells(skins);
    for (int i = 0; i < skins.Size(); ++i) skins[i]->Dump(0);
    Out() << "\n";
    spl.Dump();
  }
  KRODisconnectBadError("splitUpDiscoSkinsGraph, non-2-connectors left");
}

void SplitUpDiscoSkinsGraph(KROWorkCell* d, SplitData& spl) {
  for (int i = 0; i < spl.connectors.Size(); ++i) {
    KRODiscoConnector* c = spl.connectors[i];
    // Sides leave a connector two at a time, so an odd total could not come down to 2.
    if (c->_bag.total() % 2) KRODisconnectBadError("KROWorkCell:splitUpDiscoSkinsGraph, bad connector found");
    if (c->_bag.total() >= 4) c->splitRule1(spl);
  }
  for (;;) {
    int s = 0;
    bool restart = true;
    while (restart) {
      restart = false;
      for (int i = s; i < spl.connectors.Size() && !restart; ++i) {
        KRODiscoConnector* q = spl.connectors[i];
        if (q->_bag.total() != 2) continue;
        for (int j = 0; j < spl.connectors.Size(); ++j) {
          KRODiscoConnector* r = spl.connectors[j];
          if (r->_bag.total() < 4) continue;
          // When r lies before q and has just become a pair, the search has already passed it as a
          // source. It starts again at r so that this new pairing is applied elsewhere too.
          if (r->splitRule2(*q, spl) && j < i && r->_bag.total() == 2) {
            s = j;
            restart = true;
            break;
          }
        }
      }
    }
    bool reduced = false;
    // Tried only after known pairings give nothing more. A success leads to another round of
    // splitRule2, and the rounds end because each reduction takes two sides off a connector.
    for (int i = 0; i < spl.connectors.Size(); ++i)
      if (spl.connectors[i]->_bag.total() == 4 && spl.connectors[i]->reduceByPairing(spl)) reduced = true;
    if (!reduced) break;
  }
  for (int i = 0; i < spl.connectors.Size(); ++i)
    if (spl.connectors[i]->_bag.total() != 2) NonTwoConnectors(d, spl);
  // Several borders can join the same two sides, and BuildRegions needs just one connector for
  // them. Counting down keeps the remaining indexes valid after a removal.
  for (int i = 0; i < spl.connectors.Size(); ++i) {
    for (int j = spl.connectors.Size() - 1; j > i; --j) {
      if (spl.connectors[j]->_bag == spl.connectors[i]->_bag) delete spl.connectors.RemoveByIndex(j);
    }
  }
}

// Takes a side as seed and floods across the connectors. A side leaves spl.skins as soon as a
// region takes it, since the region owns it from then on.
void BuildRegions(KROWorkCell* d, SplitData& spl) {
  while (spl.skins.Size() > 0) {
    KRODiscoSkin* seed = spl.skins.Remove();
    auto* region = new KRODiscoRegion(d, 1);
    spl.regions.Add(region);
    region->addSkin(seed);
    // A connector seen early in a pass may become reachable through a later one, so passes repeat
    // until nothing is added.
    bool changed = true;
    while (changed) {
      changed = false;
      for (int i = 0; i < spl.connectors.Size(); ++i) {
        KRODiscoSkin *a, *b;
        spl.connectors[i]->skinsAB(a, b);
        if (a->_owner == region && !b->_owner) {
          region->addSkin(b);
          spl.skins.Remove(b);
          changed = true;
        } else if (b->_owner == region && !a->_owner) {
          region->addSkin(a);
          spl.skins.Remove(a);
          changed = true;
        } else if (a->_owner && b->_owner && a->_owner != b->_owner) {
          KRODisconnectBadError("KROWorkCell::buildRegions, bad region propagation");
        }
      }
    }
  }
}

// Returns false when no sheet has its sides in two different regions, and the cell then stays
// whole. Otherwise sets both outer regions and nested, and takes the two out of spl.regions.
bool IdentifyOuterRegions(SplitData& spl) {
  KRODiscoRegion *q = nullptr, *p = nullptr;
  for (int i = 0; i < spl.regions.Size() && !q; ++i) {
    const DiscoSkinList& skins = spl.regions[i]->_skins;
    for (int k = 0; k < skins.Size(); ++k) {
      KRODiscoSkin* other = skins[k]->_otherSide;
      if (other && other->_owner && other->_owner != spl.regions[i]) {
        q = spl.regions[i];
        p = other->_owner;
        break;
      }
    }
  }
  if (!q) return false;
  const int r = q->inside(*p);
  // With r at 2, q offers no cell of its own to test, so isMatterOutside decides below which of
  // the two is the inner one.
  const int a = r == 2 ? 2 : p->inside(*q);
  if (r == 0 && a == 0) {
    spl.outerRegion1 = q;
    spl.outerRegion2 = p;
    spl.nested = 0;
  } else {
    KRODiscoRegion* m = nullptr;
    if (r == 1) {
      spl.outerRegion2 = q;
      m = p;
    } else if (a == 1) {
      spl.outerRegion2 = p;
      m = q;
    } else if (r != 2) {
      KRODisconnectBadError("KROWorkCell::identifyOuterRegions, fell out of if-else");
    } else if (p->isMatterOutside()) {
      spl.outerRegion2 = q;
      m = p;
    } else {
      spl.outerRegion2 = p;
      m = q;
    }
    // Here m is the region across the separating sheet, treated as a hole. The first remaining
    // region that encloses it becomes outerRegion1, while m stays in spl.regions and is classified
    // with the others.
    for (int i = 0; i < spl.regions.Size(); ++i) {
      KRODiscoRegion* s = spl.regions[i];
      if (s == spl.outerRegion2 || s == m) continue;
      if (m->inside(*s) != 0) {
        spl.outerRegion1 = s;
        break;
      }
    }
    spl.nested = 1;
  }
  spl.regions.Remove(spl.outerRegion1);
  spl.regions.Remove(spl.outerRegion2);
  if (!spl.outerRegion1 || !spl.outerRegion2) {
    if (KROPLXDebug::TraceOn > 0) {
      Out() << "Dumping spl prior to BadErr";
      spl.Dump();
    }
    KRODisconnectBadError("KROWorkCell::identifyOuterRegions - 2");
  }
  return true;
}

void ClassifyInnerRegions(SplitData& spl) {
  for (int i = 0; i < spl.regions.Size(); ++i) {
    KRODiscoRegion* r = spl.regions[i];
    // Only 1 counts as inside. A hole made of nothing but opposite sides of outerRegion2's sheets
    // gives 2 and so belongs to outerRegion1, which surrounds it.
    if (r->inside(*spl.outerRegion2) == 1)
      spl.innerRegions2.Add(r);
    else
      spl.innerRegions1.Add(r);
  }
  // The inner lists own these regions now, and emptying this one keeps the destructor from
  // deleting them twice.
  spl.regions.Empty();
}

// Links of outerRegion1 and its inner regions stay with d, the others move to the new cell, and a
// sheet between the two shares ends up with a link on each.
KROWorkCell* CreateNewCellModifyThis(KROWorkCell* d, SplitData& spl) {
  auto* created = new KRODisconnectCell(d->GetEngine());
  KROBoundaryLinkList kept;
  auto regionsOf = [](KRODiscoRegion* outer, const RegionList& inner) {
    RegionList all;
    all.Add(outer);
    for (int i = 0; i < inner.Size(); ++i) all.Add(inner[i]);
    return all;
  };
  const RegionList mine = regionsOf(spl.outerRegion1, spl.innerRegions1);
  int number = 0;
  for (int i = 0; i < mine.Size(); ++i) {
    // The outer region comes first and gets 0, proper holes count on from 1, and degenerate inner
    // regions get -1. An outer region, a hole and a hair give 0, 1 and -1.
    const int side = (i > 0 && mine[i]->isDegenerate()) ? -1 : number++;
    for (int k = 0;; ++k) {
      KROWorkCell* cell = mine[i]->getCells(k);
      if (!cell) break;
      KROBoundaryLink* link = d->GetLink(cell);
      kept.Add(link);
      link->SetSide(side);
    }
  }
  const RegionList theirs = regionsOf(spl.outerRegion2, spl.innerRegions2);
  number = 0;
  for (int i = 0; i < theirs.Size(); ++i) {
    const int side = (i > 0 && theirs[i]->isDegenerate()) ? -1 : number++;
    for (int k = 0;; ++k) {
      KROWorkCell* cell = theirs[i]->getCells(k);
      if (!cell) break;
      KROBoundaryLink* link = d->GetLink(cell);
      if (kept.Index(link) < 0) {
        link->MoveHigher(created);
        link->SetSide(side);
      } else {
        KRODiscoSkin* ds = theirs[i]->discoSkinOf(cell);
        auto* fresh = new KROBoundaryLink(cell, created);
        // Here d sees the sheet from the opposite side and the new cell from this one. For flag 2
        // with side 2 here, link gets Product(2, 1) = 2 and fresh gets Product(2, 2) = 1.
        link->SetOrientation(Product(FlagOf(cell), ds->_otherSide ? ds->_otherSide->_role : ds->_role));
        fresh->SetOrientation(Product(FlagOf(cell), ds->_role));
        fresh->SetSide(side);
      }
    }
  }
  // The new cell is not entered in anything above, so a region that itself bounds higher cells is
  // refused.
  KROWorkCellList higher;
  d->HigherCells(higher);
  if (higher.Size() != 0)
    KRODisconnectBadError("KROWorkCell::createNewCellModifyThis (split), star list expected to be empty");
  return created;
}

}  // namespace

KROWorkCell* KROWorkCell::Split() {
  KROWorkCell* created = nullptr;
  {
    auto spl = std::make_unique<SplitData>();
    InitMarks(this);
    FindConnectorCells(this, *spl);
    RemoveHairs(this, *spl);
    BuildDiscoSkins(this, *spl);
    CreateOtherSides(*spl);
    SplitUpDiscoSkinsGraph(this, *spl);
    BuildRegions(this, *spl);
    // Up to here only marks and working records have changed, so a null result leaves the region's
    // links as they were.
    if (IdentifyOuterRegions(*spl)) {
      ClassifyInnerRegions(*spl);
      created = CreateNewCellModifyThis(this, *spl);
    }
  }
  ClearMarks(this);
  // Skins that moved are no longer below this cell, so their marks have to be cleared by way of
  // the new one.
  if (created) ClearMarks(created);
  return created;
}
