// The border of a thickened skin as the image of the input skin's border.
#include "KROhkBorderMapping.h"

#include <algorithm>
#include <iomanip>
#include <sstream>

#include "KROCell.h"
#include "KROEdge.h"
#include "KROListPtr.h"
#include "KROPLXJournal.h"
#include "KROPLXJournalInfo.h"
#include "KROPLXJournalList.h"
#include "KROPLXOutput.h"
#include "KROVertex.h"
#include "KROhkContext.h"
#include "KROhkDbgPilot.h"
#include "KROhkEdgeRep.h"
#include "KROhkFaceRep.h"
#include "KROhkSkinBorder.h"
#include "KROhkUtilAttrib.h"
#include "KROhkVertexRep.h"

namespace {
// Pairs each vertex and edge on the border of the input skin with the cells that replace it on the
// border of the result. GenerateMapping takes the skin-border chain loop by loop: FindLoopStart
// looks for an edge that still has an image, and ComputeMappingForCurrentLoop goes round from
// there. _initBd, _firstImage and _lastImage run in parallel, and the last two hold positions in
// _imageBd counted from 1. Each loop is stored as vertex, edge, vertex, edge, and _cycleSizes cuts
// _initBd into loops. UpdateJournal, Append, Merge and Dump rely on this layout; Init must come
// before GenerateMapping.
const char kUnit[] = "TopologicalOperators/Thick.m/src/KROhkBorderMapping";
// The mapping's row in the debug pilot's unit table.
const int kMappingRow = 78;

// Any level but 0 dumps the journal after its update; above 1, each edge is traced as well.
int16_t Trace() { return KROhkDbgPilot::Get()->GetDbg(kMappingRow); }

// A null cell gives tag 0, so traces can print missing images.
int64_t TagOf(const KROCell* c) { return c ? static_cast<int64_t>(c->GetPersistentTag()) : 0; }

// A mark slot of the skin-border chain for one walk, released however the
// walk ends.
class BorderMark {
 public:
  explicit BorderMark(KROhkChainMaster* chain) : _chain(chain), _slot(KROhkAlgoElt::FindFreeMark(chain)) {
    // Fails before the slot is reserved. The destructor does not run for an object whose
    // constructor throws, so there must be nothing to release yet.
    if (_slot <= 0) KROhkFail(7801, kUnit);
    KROhkAlgoElt::ReserveMark(_chain, _slot);
    // The slot may hold values from an earlier walk, and GenerateMapping takes a nonzero mark as
    // already walked.
    KROhkAlgoElt::SetMarkOnAll(_chain, _slot, 0);
  }
  ~BorderMark() { KROhkAlgoElt::ReleaseMark(_chain, _slot, "KROhkBorderMapping::GenerateMapping()"); }
  // A copy would release the same slot a second time.
  BorderMark(const BorderMark&) = delete;
  BorderMark& operator=(const BorderMark&) = delete;
  int Get() const { return _slot; }

 private:
  KROhkChainMaster* _chain;
  int _slot;
};

// Filter for GetFaceReps; an element that is no face rep casts to null and is not counted.
bool InResult(KROhkAlgoElt* element, void*) {
  KROhkFaceRep* f = KROhkFaceRep::Cast(element);
  return f && f->IsInResult();
}

// The face reps of the result the edge rep bounds, a face rep bounding it
// twice (a seam) counted twice.
int32_t ResultFaceUses(const KROhkEdgeRep* e) { return e->GetFaceReps(InResult, nullptr, nullptr, nullptr, 1); }

bool Holds(const std::vector<KROhkVertexRep*>& reps, const KROhkVertexRep* r) {
  return std::find(reps.begin(), reps.end(), r) != reps.end();
}

// The final vertex rep standing for the rep: itself when final, else its
// only final descendant (otherwise an internal error at the point).
KROhkVertexRep* FinalOf(KROhkVertexRep* rep, int point) {
  if (!rep) KROhkFail(point, kUnit);
  if (rep->IsFinal()) return rep;
  const std::vector<KROhkVertexRep*> finals = rep->GetFinalVReps();
  if (finals.size() != 1) KROhkFail(point, kUnit);
  return finals[0];
}

KROListPtrKROGeometry ListOf(std::initializer_list<const KROCell*> cells) {
  KROListPtrKROGeometry list;
  for (const KROCell* c : cells) list.Append(const_cast<KROCell*>(c));
  return list;
}
}  // namespace

// Only stores the pointers and the type, owning none of them. The tables are not emptied here;
// that is done by Clean.
void KROhkBorderMapping::Init(KROhkContext* context, KROPLXJournalList* journal, int16_t journalType,
                              const KROPLXJournalInfo* info) {
  _context = context;
  _journal = journal;
  _journalType = journalType;
  _journalInfo = info;
}

void KROhkBorderMapping::Clean() {
  _context = nullptr;
  _journal = nullptr;
  _journalInfo = nullptr;
  _connectedCompSizes.clear();
  _cycleSizes.clear();
  _initBd.clear();
  _imageBd.clear();
  _firstImage.clear();
  _lastImage.clear();
}

// Consecutive equal cells share one entry. When two border edges in a row shrink to the same
// vertex, that vertex is stored once and both edges point to its position. Only the last entry is
// compared, so a cell can appear again further on.
void KROhkBorderMapping::AppendImage(KROCell* cell) {
  if (_imageBd.empty() || _imageBd.back() != cell) _imageBd.push_back(cell);
}

// Finds the image of the border edge from c to n, with p0 the final vertex rep on c's side and p1
// the one on n's side. Returns false when the edge has no image left: no border edge, no edge rep,
// or a rep without a current edge. finalPoint is the error number used when an end has no single
// final rep, which tells the two callers apart.
bool KROhkBorderMapping::ImageOf(KROhkSkinBorderVRep* c, KROhkSkinBorderVRep* n, KROEdge*& image,
                                 KROhkVertexRep*& p0, KROhkVertexRep*& p1, int finalPoint) {
  image = nullptr;
  p0 = p1 = nullptr;
  KROEdge* e = c->GetBorderEdge(1);
  if (!e) return false;
  // An edge the operator did not touch is its own image, with the loop's own vertex reps as ends.
  if (KROhkUtilAttrib::GetTouchFlag(_context, e) == 0) {
    image = e;
    p0 = c->GetVRep();
    p1 = n->GetVRep();
  } else {
    KROhkVertexRep* const ends[2] = {c->GetVRep(), n->GetVRep()};
    KROhkEdgeRep* rep = KROhkEdgeRep::FindByEdge(e, _context, 1, ends, 1);
    if (!rep || !rep->GetCurEdge()) return false;
    image = rep->GetCurEdge();
    // The end descending from C's vertex rep is C's side (the start when
    // both ends descend from both, as on a closed border edge).
    const std::vector<KROhkVertexRep*> a0 = rep->GetEndVRep(0)->GetAncestors();
    const std::vector<KROhkVertexRep*> a1 = rep->GetEndVRep(1)->GetAncestors();
    // If end 0 descends only from n and end 1 from c, the first test fails and the ends are
    // swapped. If end 0 descends from both and end 1 only from c, they are swapped too, because
    // end 1 can then only be c's side.
    const bool straight = Holds(a0, ends[0]) && (!Holds(a1, ends[0]) || Holds(a1, ends[1]));
    p0 = rep->GetEndVRep(straight ? 0 : 1);
    p1 = rep->GetEndVRep(straight ? 1 : 0);
  }
  // Both ends are brought to their final reps, so that the walk can tell by comparing pointers
  // whether two neighbouring images meet.
  p0 = FinalOf(p0, finalPoint);
  p1 = FinalOf(p1, finalPoint);
  return true;
}

void KROhkBorderMapping::GenerateMapping() {
  if (!_context) KROhkFail(7800, kUnit);
  KROhkChainMaster* chain = _context->GetChain(KROhkContext::Skbv);
  const int32_t n = KROhkAlgoElt::GetNbElements(chain);
  if (n > 0) {
    BorderMark mark(chain);
    // One entry for the whole chain, raised by one for each loop that gets mapped. A loop that
    // vanished is not counted.
    _connectedCompSizes.push_back(0);
    int32_t starts = 0;
    for (KROhkAlgoElt* el = KROhkAlgoElt::Next(chain, nullptr); el; el = KROhkAlgoElt::Next(chain, el)) {
      KROhkSkinBorderVRep* s = KROhkSkinBorderVRep::Cast(el);
      // A marked element belongs to a loop already walked, so each loop is entered once.
      if (!s || s->GetMark(mark.Get())) continue;
      if (++starts > n) KROhkFail(7802, kUnit);
      KROhkVertexRep* image = nullptr;
      KROEdge* edge = nullptr;
      KROhkSkinBorderVRep* start = FindLoopStart(s, mark.Get(), image, edge);
      // Every edge of the loop has lost its image. That is an error for a journal of creations;
      // otherwise the loop is left out of the tables and the mapping stops being one to one.
      if (!start) {
        if (_journalType == KROPLXJournal::Creation) KROhkFail(7803, kUnit);
        _isotopological = 0;
        continue;
      }
      ComputeMappingForCurrentLoop(start, image, edge, mark.Get());
      ++_connectedCompSizes.back();
    }
  }
  // Every free border edge of the result is the image of some border cell.
  KROhkChainMaster* edges = _context->GetChain(KROhkContext::ERep);
  for (KROhkAlgoElt* el = KROhkAlgoElt::Next(edges, nullptr); el; el = KROhkAlgoElt::Next(edges, el)) {
    KROhkEdgeRep* e = KROhkEdgeRep::Cast(el);
    // Exactly one use by a result face makes an edge free. A seam counts as two uses and is passed
    // over, like an edge between two faces. The check also runs when the skin-border chain is
    // empty.
    if (!e || !e->IsFinal() || ResultFaceUses(e) != 1) continue;
    if (!e->GetCurEdge() || std::find(_imageBd.begin(), _imageBd.end(), e->GetCurEdge()) == _imageBd.end())
      KROhkFail(7804, kUnit);
  }
}

// Goes round the loop to the first edge with an image and returns the element after it, along with
// that image edge and its far end. In a loop A, B, C where AB has shrunk but BC has an image, it
// returns C, so the main walk takes CA, AB, BC and begins at a known image vertex. Null means that
// no edge of the loop has an image.
KROhkSkinBorderVRep* KROhkBorderMapping::FindLoopStart(KROhkSkinBorderVRep* start, int mark,
                                                       KROhkVertexRep*& imageVRep, KROEdge*& imageEdge) {
  imageVRep = nullptr;
  imageEdge = nullptr;
  const int32_t n = KROhkAlgoElt::GetNbElements(_context->GetChain(KROhkContext::Skbv));
  KROhkSkinBorderVRep* c = start;
  int32_t steps = 0;
  do {
    // A loop cannot have more elements than the chain; the bound ends a walk whose neighbours do
    // not lead back to the start.
    if (++steps > n) KROhkFail(7805, kUnit);
    c->SetMark(mark, 1);
    KROhkSkinBorderVRep* next = c->GetNeighbor(1);
    if (!next) KROhkFail(7805, kUnit);
    KROhkVertexRep *p0 = nullptr, *p1 = nullptr;
    if (ImageOf(c, next, imageEdge, p0, p1, 7808)) {
      imageVRep = p1;
      return next;
    }
    c = next;
  } while (c != start);
  return nullptr;
}

// Goes once round the loop and fills the tables. v is the image vertex reached so far and g the
// image edge that led to it; on entry they come from FindLoopStart, and each edge with an image
// moves them on.
void KROhkBorderMapping::ComputeMappingForCurrentLoop(KROhkSkinBorderVRep* start, KROhkVertexRep* startImage,
                                                      KROEdge* previousImage, int mark) {
  const int32_t n = KROhkAlgoElt::GetNbElements(_context->GetChain(KROhkContext::Skbv));
  const int16_t trace = Trace();
  KROPLXOutput& out = KROPLXOutput::std_out;
  KROhkVertexRep* v = startImage;
  KROEdge* g = previousImage;
  KROhkSkinBorderVRep* c = start;
  int32_t steps = 0, cells = 0;
  do {
    if (++steps > n) KROhkFail(7809, kUnit);
    // Also marks the elements FindLoopStart did not reach, so that GenerateMapping does not enter
    // this loop again.
    c->SetMark(mark, 1);
    KROhkSkinBorderVRep* next = c->GetNeighbor(1);
    if (!next || !c->GetVRep()) KROhkFail(7809, kUnit);
    KROEdge* e = c->GetBorderEdge(1);
    const size_t at = _initBd.size();
    // Vertex first, then the edge leaving it: a loop of 4 edges adds 8 cells, vertices at even
    // offsets and edges at odd ones. UpdateJournal depends on this.
    _initBd.push_back(c->GetVRep()->GetVertex());
    _initBd.push_back(e);
    _firstImage.insert(_firstImage.end(), {0, 0});
    _lastImage.insert(_lastImage.end(), {0, 0});
    cells += 2;
    KROEdge* image = nullptr;
    KROhkVertexRep *p0 = nullptr, *p1 = nullptr;
    if (ImageOf(c, next, image, p0, p1, 7811)) {
      int32_t k = 0;
      // The image of this edge does not begin where the last one ended, so the vertex between them
      // has opened into k new edges, which go into _imageBd before p0.
      if (v != p0) {
        k = FindNewEdgesBetween2Images(g, v, p0);
        _isotopological = 0;
        if (k == 0) KROhkFail(7812, kUnit);
      }
      AppendImage(p0->GetVertex());
      _imageBd.push_back(image);
      const int32_t size = static_cast<int32_t>(_imageBd.size());
      // The vertex owns everything from its first image vertex up to p0. With an empty _imageBd
      // and k = 2 the list becomes V E V E V and then the image edge, size 6: the vertex gets 6 -
      // 4 - 1 = 1 to 5 and the edge gets 6. With k = 0 the size is 2, the vertex gets 1 to 1 and
      // the edge 2.
      _firstImage[at] = size - 2 * k - 1;
      _lastImage[at] = size - 1;
      _firstImage[at + 1] = _lastImage[at + 1] = size;
      v = p1;
      g = image;
      if (trace > 1)
        out << "KROhkBorderMapping::ComputeMappingForCurrentLoop " << "\nEdge numero " << cells / 2 << " de Tag : "
            << TagOf(e) << " - Tag de l'edge image = " << TagOf(image) << "\n";
    } else {
      // The edge has shrunk to the vertex reached so far, so it and its start vertex both point
      // there. If the last entry is an image edge at 6, v is added at 7 and both get 7; another
      // shrunk edge right after it gets 7 as well. v and g stay as they are.
      AppendImage(v ? v->GetVertex() : nullptr);
      const int32_t size = static_cast<int32_t>(_imageBd.size());
      _firstImage[at] = _lastImage[at] = size;
      _firstImage[at + 1] = _lastImage[at + 1] = size;
      _isotopological = 0;
      if (trace > 1)
        out << "KROhkBorderMapping::ComputeMappingForCurrentLoop" << "\nEdge numero " << cells / 2
            << " de Tag : " << TagOf(e) << " - Tag du vertex image = " << TagOf(v ? v->GetVertex() : nullptr)
            << "\n";
    }
    c = next;
  } while (c != start);
  // The last edge walked is the one FindLoopStart stopped at, so a closed border has to end on the
  // vertex it began with.
  if (v != startImage) KROhkFail(7813, kUnit);
  _cycleSizes.push_back(cells);
}

// Follows the free border of the result from a to b and appends a vertex and an edge for each
// step. Returns the number of edges, which the caller needs to work out the vertex's range. b is
// not appended; the caller does that.
int32_t KROhkBorderMapping::FindNewEdgesBetween2Images(KROEdge* previousImage, KROhkVertexRep* a,
                                                       KROhkVertexRep* b) {
  if (a == b) return 0;
  const int16_t trace = Trace();
  const int32_t bound = KROhkAlgoElt::GetNbElements(_context->GetChain(KROhkContext::ERep));
  KROhkVertexRep* r = a;
  KROEdge* current = previousImage;
  int32_t k = 0;
  while (r != b) {
    KROhkEdgeRep* found = nullptr;
    for (KROhkEdgeRep* e : r->GetEReps(nullptr, KROhkEdgeRep::IsFinalFilter)) {
      // Leaving out the edge just travelled keeps the walk from turning back; at the first step
      // that is the previous image edge.
      if (!e->GetCurEdge() || e->GetCurEdge() == current || ResultFaceUses(e) != 1) continue;
      found = e;
      break;
    }
    if (!found) KROhkFail(7814, kUnit);
    // If the edge before had shrunk, a is already the last entry and is shared, so the caller's
    // range still starts on it.
    AppendImage(r->GetVertex());
    _imageBd.push_back(found->GetCurEdge());
    if (trace > 1)
      KROPLXOutput::std_out << "KROhkBorderMapping::FindNewEdgesBetween2Images\n" << "Vertex de Tag : "
                            << TagOf(r->GetVertex()) << " - Tag de l'edge image = " << TagOf(found->GetCurEdge())
                            << "\n";
    KROhkVertexRep* other = found->GetEndVRep(0) == r ? found->GetEndVRep(1) : found->GetEndVRep(0);
    // Coming back to a, or taking more steps than there are edge reps, means the border does not
    // lead to b.
    if (other == a || ++k > bound) KROhkFail(7815, kUnit);
    r = other;
    current = found->GetCurEdge();
  }
  return k;
}

// Reports the stored loops to the journal, if there is one. GenerateMapping must have filled the
// tables.
void KROhkBorderMapping::UpdateJournal() {
  if (!_journal) return;
  size_t pos = 0;
  for (int32_t size : _cycleSizes) {
    const size_t count = static_cast<size_t>(size);
    for (size_t j = 0; j < count; ++j) {
      const size_t i = pos + j;
      KROCell* cell = _initBd[i];
      const int32_t first = _firstImage[i], last = _lastImage[i];
      if (j % 2 == 0) {
        // A vertex with a single image is not reported; only one that opened into edges has
        // something to say.
        if (last <= first) continue;
        // The loop is closed, so the edge before its first vertex is its last cell: with 8 cells
        // starting at 0, that is entry 7. The edge after needs no such care, as each vertex is
        // stored with its edge behind it.
        const KROCell* before = j == 0 ? _initBd[pos + count - 1] : _initBd[i - 1];
        const KROCell* after = _initBd[i + 1];
        for (int32_t p = first; p <= last; ++p) {
          KROCell* image = _imageBd[static_cast<size_t>(p - 1)];
          // The range alternates vertices and edges, and only the edges are reported: in a range 1
          // to 5 these are positions 2 and 4.
          if (!image || image->GetDimension() == 0) continue;
          // New edges are reported as created from the two border edges that met at the vertex,
          // whatever the journal type. The info belongs to the caller of Init, so each entry gets
          // a copy.
          _journal->Report(KROPLXJournal::Creation, ListOf({before, after}), ListOf({image}),
                           _journalInfo ? _journalInfo->Copy() : nullptr);
        }
        continue;
      }
      // An edge has exactly one image, be it an edge or a vertex; a position of 0 would be the
      // placeholder the walk failed to replace.
      if (first != last || first <= 0) KROhkFail(7816, kUnit);
      KROCell* image = _imageBd[static_cast<size_t>(first - 1)];
      // The edge shrank to a vertex. When the journal type is creation the input edge is reported
      // as kept, otherwise as deleted.
      if (!image || image->GetDimension() == 0) {
        if (_journalType == KROPLXJournal::Creation)
          _journal->ReportKeep(cell);
        else
          _journal->ReportDeletion(cell);
      } else if (image == cell || _journalType == KROPLXJournal::Creation) {
        _journal->ReportKeep(cell);
      } else {
        _journal->Report(_journalType, ListOf({cell}), ListOf({image}), _journalInfo ? _journalInfo->Copy() : nullptr);
      }
    }
    pos += count;
  }
  if (Trace()) {
    KROPLXOutput::std_out << "KROhkBorderMapping::UpdateJournal- dump du Journal" << "\n";
    _journal->Dump(KROPLXOutput::std_out);
  }
}

// Adds the loops of another mapping behind these. Its positions count from its own list, so they
// are moved by the size this list had before: with 6 images here, position 1 there becomes 7. The
// result is one to one only if both mappings are.
void KROhkBorderMapping::Append(const KROhkBorderMapping& other) {
  const int32_t shift = static_cast<int32_t>(_imageBd.size());
  _connectedCompSizes.insert(_connectedCompSizes.end(), other._connectedCompSizes.begin(),
                             other._connectedCompSizes.end());
  _cycleSizes.insert(_cycleSizes.end(), other._cycleSizes.begin(), other._cycleSizes.end());
  _initBd.insert(_initBd.end(), other._initBd.begin(), other._initBd.end());
  _imageBd.insert(_imageBd.end(), other._imageBd.begin(), other._imageBd.end());
  for (int32_t p : other._firstImage) _firstImage.push_back(p + shift);
  for (int32_t p : other._lastImage) _lastImage.push_back(p + shift);
  if (!other._isotopological) _isotopological = 0;
}

// Relates the images of two mappings through their common input border, which both must list in
// the same order. At least one has to be one to one: its image list then stands in for the input
// cells, and the other's tables lead on to the second images. When neither is, order stays 0 and
// the vectors are not touched.
void KROhkBorderMapping::Merge(const KROhkBorderMapping* m1, const KROhkBorderMapping* m2,
                               std::vector<int32_t>& componentSizes, std::vector<int32_t>& cycleSizes,
                               std::vector<KROCell*>& images1, std::vector<KROCell*>& images2,
                               std::vector<int32_t>& firstImages, std::vector<int32_t>& lastImages,
                               int16_t& order) {
  order = 0;
  if (!m1 || !m2) return;
  if (m1->_isotopological) {
    order = 1;
  } else if (m2->_isotopological) {
    order = -1;
    // After the swap, m1 is the one to one mapping in both cases, so images1 can come from the
    // second argument; order -1 tells the caller so.
    std::swap(m1, m2);
  } else {
    return;
  }
  componentSizes = m2->_connectedCompSizes;
  cycleSizes = m2->_cycleSizes;
  images1 = m1->_imageBd;
  images2 = m2->_imageBd;
  firstImages = m2->_firstImage;
  lastImages = m2->_lastImage;
}

void KROhkBorderMapping::Dump(KROPLXOutput& out) const {
  const std::string dashes(50, '-');
  out << "\n\nKROhkBorderMapping::Dump - Isotopologicite du mapping :\n" << dashes << "\n"
      << (_isotopological ? "!!!!!      MAPPING       ISOTOPOLOGIQUE      !!!!!"
                          : "!!!!!    MAPPING    NON    ISOTOPOLOGIQUE    !!!!!")
      << "\n"
      << dashes << "\n";
  // Pads in a stream of its own, so no width setting is left on the output.
  auto num = [](int64_t v, int w) {
    std::ostringstream s;
    s << std::setw(w) << v;
    return s.str();
  };
  out << "\nKROhkBorderMapping::Dump - Tab _ConnectedCompSizes\n"
      << " nombre total de shells : " << num(static_cast<int64_t>(_connectedCompSizes.size()), 2) << "\n";
  for (size_t i = 0; i < _connectedCompSizes.size(); ++i)
    out << "nombre de cycles dans le shell numero " << num(static_cast<int64_t>(i + 1), 2) << " = "
        << num(_connectedCompSizes[i], 4) << "\n";
  out << "\nKROhkBorderMapping::Dump - Tab _CycleSizes\n"
      << " nombre total de cycles : " << num(static_cast<int64_t>(_cycleSizes.size()), 2) << "\n";
  for (size_t i = 0; i < _cycleSizes.size(); ++i)
    out << "nombre de cellules dans le cycle numero " << num(static_cast<int64_t>(i + 1), 2) << " = "
        << num(_cycleSizes[i], 4) << "\n";
  // Prints i + 1 so that cell numbers agree with the stored positions, which count from 1. A null
  // cell shows as Nul with tag 0.
  auto cellLine = [&](size_t i, const KROCell* c) {
    std::ostringstream s;
    s << "cellule numero " << std::setw(4) << (i + 1) << " de type " << std::setw(12)
      << (!c ? "Nul" : c->GetDimension() == 0 ? "KROVertex" : "KROEdge") << " - de Tag :" << std::setw(8)
      << TagOf(c);
    return s.str();
  };
  out << "\nKROhkBorderMapping::Dump - Tab _InitBd\n"
      << " nombre total de cellules : " << num(static_cast<int64_t>(_initBd.size()), 4) << "\n";
  for (size_t i = 0; i < _initBd.size(); ++i)
    out << cellLine(i, _initBd[i]) << "\nnumero de la premier image = " << num(_firstImage[i], 4)
        << " - numero de la derniere image = " << num(_lastImage[i], 4) << "\n";
  out << "\nKROhkBorderMapping::Dump - Tab _ImageBd\n"
      << " nombre total de cellules : " << num(static_cast<int64_t>(_imageBd.size()), 4) << "\n";
  for (size_t i = 0; i < _imageBd.size(); ++i) out << cellLine(i, _imageBd[i]) << "\n";
}
