// Element access: types, flags, chains, links, tolerances, records, data
// blocks, descriptors, erasing, sets and workspaces.
#include <algorithm>
#include <cmath>

#include "KROLegacyRoutines.h"
#include "KROLegacyStore.h"

using kro_legacy::Element;
using kro_legacy::ModelStore;

namespace {

// The current model's live element, or null with the error word in err.
Element* CurrentElement(int32_t number, int32_t& err, ModelStore** storeOut = nullptr) {
  return kro_legacy::FindElement(nullptr, number, err, storeOut);
}

// The same for a named model; a null model stands for the current one, which mbueff relies on.
Element* ModelElement(NOVRAModel* model, int32_t number, int32_t& err, ModelStore** storeOut = nullptr) {
  return kro_legacy::FindElement(model, number, err, storeOut);
}

// Sets the error word and returns the same code, so the two agree.
int32_t Answer(int32_t& error, int32_t value) { return error = value; }

}  // namespace

int32_t giuchg(NOVRAModel* model, int32_t& error) {
  // Tested before the switch, so a refused call leaves the current model as it was.
  if (!model || !kro_legacy::StoreOf(model)) return Answer(error, KROLegacyErrNoModel);
  kro_legacy::SetCurrent(model);
  return Answer(error, KROLegacyOk);
}

int32_t giunum(NOVRAModel*& model, int32_t& error) {
  ModelStore* store = kro_legacy::Current();
  model = store ? store->owner : nullptr;
  return Answer(error, store ? KROLegacyOk : KROLegacyErrNoModel);
}

// Gives the stored type pair; giuuty gives the user type pair, which is the one the other routines
// here test.
int32_t lectyp(int32_t element, int32_t& type, int32_t& subtype) {
  type = subtype = 0;
  int32_t err;
  Element* e = CurrentElement(element, err);
  if (!e) return err;
  type = e->type;
  subtype = e->subtype;
  return KROLegacyOk;
}

// Has a lasting effect: the model becomes the current one and stays so, even when the element is
// then not found. Types outside the cases below answer kind 0 with no error.
int32_t girtps(NOVRAModel* model, int32_t element, int32_t& kind, int32_t& error) {
  kind = 0;
  int32_t code = 0, type = 0, subtype = 0;
  // Either call leaves its own code in code, so the first failure is the one reported.
  if (giuchg(model, code) || (code = giuuty(element, type, subtype)) != 0) return Answer(error, code);
  switch (type) {
    case KROLegacyFace:
    case KROLegacyVolume:
    case KROLegacySkin:
    case KROLegacySolid:
    case KROLegacyLoop:
    case KROLegacySolidPart:
    case KROLegacySolidRoot:
      kind = 5;
      break;
    case KROLegacyWorkspace:
    case KROLegacySet:
      kind = 6;
      break;
    default:
      // Edge records fill a range of type numbers, tested by its two ends.
      if (type >= KROLegacyEdgeRecord && type <= KROLegacyEdgeRecordLast) kind = 5;
      break;
  }
  return Answer(error, KROLegacyOk);
}

int32_t giuuty(int32_t element, int32_t& type, int32_t& subtype) {
  type = subtype = 0;
  int32_t err;
  Element* e = CurrentElement(element, err);
  if (!e) return err;
  type = e->userType;
  subtype = e->userSubtype;
  return KROLegacyOk;
}

int32_t lecivi(int32_t element, int32_t& word) {
  word = 0;
  int32_t err;
  Element* e = CurrentElement(element, err);
  if (!e) return err;
  word = e->visual;
  return KROLegacyOk;
}

int32_t ecrivi(int32_t element, int32_t word) {
  int32_t err;
  Element* e = CurrentElement(element, err);
  if (!e) return err;
  e->visual = word;
  return KROLegacyOk;
}

// Keeps the low eight bits of a visual word: 0x1234 gives 0x34, and -1 gives 255. It works on the
// word alone, so no element or model is needed.
int32_t velshp(int32_t word, int32_t& flag) {
  flag = static_cast<int32_t>(static_cast<uint32_t>(word) & 0xFFu);
  return KROLegacyOk;
}

// One step along a chain's ring. Start with previous 0 (or the owner), then pass back each next.
// In a ring 5, 8, 9 owned by 5 the answers are 8, then 9, then 5 with KROLegacyErrChainEnd. That
// code marks the normal end of the walk, and next then holds the owner.
int32_t lecchn(int32_t chain, int32_t owner, int32_t previous, int32_t& next) {
  next = 0;
  int32_t err;
  ModelStore* store = nullptr;
  Element* o = CurrentElement(owner, err, &store);
  if (!o) return err;
  Element* from = o;
  if (previous && previous != owner) {
    from = store->Find(previous);
    if (!from) return store->Check(previous);
  }
  // Both the element stepped from and the owner must carry the chain; when they are the same
  // element one test is enough.
  auto it = from->chains.find(chain);
  if (it == from->chains.end() || (from != o && o->chains.find(chain) == o->chains.end()))
    return KROLegacyErrNotChained;
  next = it->second.next;
  return next == owner ? KROLegacyErrChainEnd : KROLegacyOk;
}

int32_t recchn(int32_t element, int32_t chain, int32_t& output) {
  output = 0;
  int32_t err;
  ModelStore* store = nullptr;
  Element* e = CurrentElement(element, err, &store);
  if (!e) return err;
  if (e->chains.find(chain) == e->chains.end()) return KROLegacyErrNotChained;
  // The ring's size; the rings are checked when made and when read, the
  // bound only guards the walk.
  int32_t count = 1;
  // No ring can have more members than the store has elements, so a count above this means the
  // links never come back to the start.
  const int32_t bound = static_cast<int32_t>(store->elements.size());
  // The count starts at 1 for the element itself and grows by one for each other member: in a ring
  // of three the loop runs twice and gives 3, and an element linked to itself gives 1.
  for (int32_t n = e->chains[chain].next; n != element && count <= bound; ++count) {
    Element* m = store->Find(n);
    // The find must come before the [] below, since [] on a missing key would add an entry to the
    // element instead of failing.
    if (!m || m->chains.find(chain) == m->chains.end()) return KROLegacyErrChainLoop;
    n = m->chains[chain].next;
  }
  if (count > bound) return KROLegacyErrChainLoop;
  output = count;
  return KROLegacyOk;
}

int32_t ajochn(int32_t chain, int32_t element, int32_t owner) {
  ModelStore* store = kro_legacy::Current();
  if (!store) return KROLegacyErrNoModel;
  return store->Link(chain, element, owner);
}

// Takes the element out of one chain and leaves its other chains alone. Membership is tested
// first, so an element that is not in the chain gets an error and nothing changes.
int32_t supchn(int32_t chain, int32_t element) {
  int32_t err;
  ModelStore* store = nullptr;
  Element* e = CurrentElement(element, err, &store);
  if (!e) return err;
  if (e->chains.find(chain) == e->chains.end()) return KROLegacyErrNotChained;
  store->Unlink(*e, chain);
  return KROLegacyOk;
}

int32_t recfon(int32_t element, int32_t& support, int32_t& kind) {
  support = kind = 0;
  int32_t err;
  ModelStore* store = nullptr;
  Element* e = CurrentElement(element, err, &store);
  if (!e) return err;
  // Support 0 means there is none. That and a support number that finds no live element give the
  // same error.
  if (!e->support) return KROLegacyErrLink;
  Element* s = store->Find(e->support);
  if (!s) return KROLegacyErrLink;
  support = s->number;
  kind = s->userType;
  return KROLegacyOk;
}

int32_t KROLegacyLinks(int32_t element, std::vector<int32_t>& links) {
  links.clear();
  int32_t err;
  Element* e = CurrentElement(element, err);
  if (!e) return err;
  links = e->links;
  return KROLegacyOk;
}

int32_t recwsp(int32_t element, int32_t& workspace) {
  workspace = 0;
  int32_t err;
  Element* e = CurrentElement(element, err);
  if (!e) return err;
  workspace = e->workspace;
  return KROLegacyOk;
}

// A record number is the element number itself, so this and giurec only check that the element is
// live and hand the number back.
int32_t giucnz(int32_t element, int32_t& record, int32_t& error) {
  record = 0;
  int32_t err;
  if (!CurrentElement(element, err)) return Answer(error, err);
  record = element;
  return Answer(error, KROLegacyOk);
}

int32_t giurec(int32_t record, int32_t& element, int32_t& error) {
  element = 0;
  int32_t err;
  if (!CurrentElement(record, err)) return Answer(error, err);
  element = record;
  return Answer(error, KROLegacyOk);
}

int32_t girtol(NOVRAModel* model, double& t1, double& t2, double& t3, double& t4, double& t5, int32_t& error) {
  t1 = t2 = t3 = t4 = t5 = 0;
  ModelStore* store = kro_legacy::StoreOf(model);
  if (!store) return Answer(error, KROLegacyErrNoModel);
  t1 = store->tolerances[0];
  t2 = store->tolerances[1];
  t3 = store->tolerances[2];
  t4 = store->tolerances[3];
  t5 = store->tolerances[4];
  return Answer(error, KROLegacyOk);
}

// Sets the five tolerances together. The first one is also what gsspro validates with and what
// v4sreq scales for its torus approximation, so changing it changes their results.
int32_t gistol(NOVRAModel* model, double t1, double t2, double t3, double t4, double t5, int32_t& error) {
  ModelStore* store = kro_legacy::StoreOf(model);
  if (!store) return Answer(error, KROLegacyErrNoModel);
  const double values[5] = {t1, t2, t3, t4, t5};
  // All five are checked before the first is stored, so a bad value leaves the old set whole. Zero
  // and negative values are refused.
  for (double v : values) {
    if (!std::isfinite(v)) return Answer(error, KROLegacyErrNotFinite);
    if (!(v > 0)) return Answer(error, KROLegacyErrArgument);
  }
  for (int i = 0; i < 5; ++i) store->tolerances[i] = values[i];
  return Answer(error, KROLegacyOk);
}

int32_t girmat(NOVRAModel* model, int32_t element, int32_t& type, std::vector<double>& record, int32_t& error) {
  type = 0;
  record.clear();
  int32_t err;
  Element* e = ModelElement(model, element, err);
  if (!e) return Answer(error, err);
  type = e->userType;
  record = e->record;
  return Answer(error, KROLegacyOk);
}

// Request 51 gives the surface's record, request 52 its limits. For a torus, v4sreq reads those
// limits as U start, U end, V start, V end.
int32_t ymrdes(int32_t element, int32_t request, int32_t flag, std::vector<double>& record, int32_t& error) {
  record.clear();
  int32_t err;
  Element* e = CurrentElement(element, err);
  if (!e) return Answer(error, err);
  const int32_t kind = kro_legacy::SurfaceKind(*e);
  // The kinds from sphere to torus are taken as one run of numbers, so a kind placed between them
  // would be accepted here as well.
  if (e->userType != KROLegacySurface || kind < KROLegacySphere || kind > KROLegacyTorus)
    return Answer(error, KROLegacyErrWrongType);
  if (request == 51)
    record = e->record;
  else if (request == 52)
    record = e->Extras().limits;
  else
    return Answer(error, KROLegacyErrArgument);
  return Answer(error, KROLegacyOk);
}

int32_t bmcano(int32_t element, std::vector<double>& record, int32_t& error) {
  record.clear();
  int32_t err;
  Element* e = CurrentElement(element, err);
  if (!e) return Answer(error, err);
  if (e->userType != KROLegacySurface || kro_legacy::SurfaceKind(*e) != KROLegacyRevolution)
    return Answer(error, KROLegacyErrWrongType);
  record = e->record;
  return Answer(error, KROLegacyOk);
}

// The three links of a tabulated cylinder are read by position: directrix, first point, second
// point. The size test must pass before they are indexed.
int32_t gsgots(NOVRAModel* model, int32_t element, int32_t& directrix, int32_t& pointA, int32_t& pointB,
               int32_t& error) {
  directrix = pointA = pointB = 0;
  int32_t err;
  Element* e = ModelElement(model, element, err);
  if (!e) return Answer(error, err);
  if (e->userType != KROLegacySurface || kro_legacy::SurfaceKind(*e) != KROLegacyTabulatedCylinder ||
      e->links.size() != 3)
    return Answer(error, KROLegacyErrWrongType);
  directrix = e->links[0];
  pointA = e->links[1];
  pointB = e->links[2];
  return Answer(error, KROLegacyOk);
}

int32_t gsctis(NOVRAModel* model, int32_t element, int32_t& out, int32_t mode, double value, int32_t& profile,
               int32_t& error) {
  out = profile = 0;
  int32_t err;
  Element* e = ModelElement(model, element, err);
  if (!e) return Answer(error, err);
  if (e->userType != KROLegacySurface || kro_legacy::SurfaceKind(*e) != KROLegacyRevolution ||
      e->links.size() != 1)
    return Answer(error, KROLegacyErrWrongType);
  // The surface answers as itself; the only new number is the profile, its single link.
  out = element;
  profile = e->links[0];
  return Answer(error, KROLegacyOk);
}

int32_t gstisf3(NOVRAModel* model, int32_t element, int32_t& kind, int32_t& error) {
  kind = 0;
  int32_t err;
  Element* e = ModelElement(model, element, err);
  if (!e) return Answer(error, err);
  const int32_t k = kro_legacy::SurfaceKind(*e);
  // A negative kind counts as no known kind and is refused like an element that is no surface.
  if (e->userType != KROLegacySurface || k < 0) return Answer(error, KROLegacyErrWrongType);
  kind = k;
  return Answer(error, KROLegacyOk);
}

int32_t gsspro(NOVRAModel* model, int32_t element, int32_t& error) {
  int32_t err;
  ModelStore* store = nullptr;
  Element* e = ModelElement(model, element, err, &store);
  if (!e) return Answer(error, err);
  if (e->userType != KROLegacySurface) return Answer(error, KROLegacyErrWrongType);
  // The validation's own code becomes the answer, measured with the model's first tolerance.
  return Answer(error, kro_legacy::ValidateElement(*store, *e, store->tolerances[0]));
}

// Gives a view into the element's own block, not a copy. The address is lost when ecresc rewrites
// the block or the element is erased. An empty block answers with length 0 and no error, so go by
// the return code, not by the address.
int32_t adresc(int32_t element, int32_t block, const double*& address, int32_t& length) {
  address = nullptr;
  length = 0;
  int32_t err;
  Element* e = CurrentElement(element, err);
  if (!e) return err;
  auto it = e->Extras().blocks.find(block);
  if (it == e->Extras().blocks.end()) return KROLegacyErrNoBlock;
  address = it->second.data();
  length = static_cast<int32_t>(it->second.size());
  return KROLegacyOk;
}

// Replaces the whole block, making it if it is new. Every check comes before the write, so a
// refused call changes nothing. A count of 0 leaves an empty block in place, which adresc still
// finds.
int32_t ecresc(int32_t element, int32_t block, int32_t count, const double* values) {
  int32_t err;
  Element* e = CurrentElement(element, err);
  if (!e) return err;
  if (count < 0 || (count > 0 && !values)) return KROLegacyErrArgument;
  for (int32_t i = 0; i < count; ++i)
    if (!std::isfinite(values[i])) return KROLegacyErrNotFinite;
  if (block == KROLegacyBlockSurfaceClass) return KROLegacyErrArgument;  // fixed at creation
  e->EditExtras().blocks[block].assign(values, values + count);
  return KROLegacyOk;
}

// Replaces the descriptor of that kind. A count of 0 stores an empty one, which lecdes reads
// without error; supdes is what removes it.
int32_t defdes(int32_t element, int32_t kind, int32_t count, const double* values, int32_t& error) {
  int32_t err;
  Element* e = CurrentElement(element, err);
  if (!e) return Answer(error, err);
  if (count < 0 || (count > 0 && !values)) return Answer(error, KROLegacyErrArgument);
  for (int32_t i = 0; i < count; ++i)
    if (!std::isfinite(values[i])) return Answer(error, KROLegacyErrNotFinite);
  e->EditExtras().descriptors[kind].assign(values, values + count);
  return Answer(error, KROLegacyOk);
}

int32_t supdes(int32_t element, int32_t kind, int32_t flag, int32_t& error) {
  int32_t err;
  Element* e = CurrentElement(element, err);
  if (!e) return Answer(error, err);
  // The descriptor is looked up for reading first, so the extras are opened for editing only when
  // there is something to remove.
  const bool held = e->Extras().descriptors.count(kind) != 0;
  if (held) e->EditExtras().descriptors.erase(kind);
  return Answer(error, held ? KROLegacyOk : KROLegacyErrNoBlock);
}

int32_t lecdes(int32_t element, int32_t kind, std::vector<double>& values, int32_t& error) {
  values.clear();
  int32_t err;
  Element* e = CurrentElement(element, err);
  if (!e) return Answer(error, err);
  auto it = e->Extras().descriptors.find(kind);
  if (it == e->Extras().descriptors.end()) return Answer(error, KROLegacyErrNoBlock);
  values = it->second;
  return Answer(error, KROLegacyOk);
}

// Erases one element, or refuses and changes nothing: all the tests run before the first change.
// After them the chains are undone, sets drop the number, workspace membership is mended, and
// EraseUnheld empties the element.
int32_t gieras(NOVRAModel* model, int32_t element, int32_t& error) {
  int32_t err;
  ModelStore* store = nullptr;
  Element* e = ModelElement(model, element, err, &store);
  if (!e) return Answer(error, err);
  if (e->userType == KROLegacyWorkspace &&
      (element == store->currentWorkspace || element == 1))
    return Answer(error, KROLegacyErrArgument);  // the current and the first workspace stay
  // An element that another one is made of (a sub-curve, a profile, a
  // support) stays while that one lives.
  for (const Element& other : store->elements) {
    // A set does not hold its members, so being in one never prevents an erase; the set is
    // corrected further down.
    if (other.erased || other.userType == KROLegacySet) continue;
    if (other.support == element) return Answer(error, KROLegacyErrLink);
    for (int32_t l : other.links)
      if (l == element) return Answer(error, KROLegacyErrLink);
  }
  while (!e->chains.empty()) store->Unlink(*e, e->chains.begin()->first);
  // Sets forget it; the elements of an erased workspace go to the first.
  for (Element& other : store->elements) {
    if (other.erased) continue;
    if (other.userType == KROLegacySet) {
      for (size_t i = 0; i < other.links.size();) {
        // After a removal the next link moves into place i, so i advances only when nothing was
        // removed.
        if (other.links[i] == element)
          other.links.erase(other.links.begin() + static_cast<std::ptrdiff_t>(i));
        else
          ++i;
      }
    }
    // Takes effect when a workspace is erased: with workspace 3 gone, elements that were in 3 are
    // now in 1, which is refused for erasing above and so is there to take them.
    if (other.workspace == element) other.workspace = 1;
  }
  kro_legacy::EraseUnheld(*store, *e);
  return Answer(error, KROLegacyOk);
}

namespace kro_legacy {

// Empties an element without asking whether another uses it. The caller must have made sure of
// that and taken its number out of sets, as gieras does. gieras has already undone the chains, so
// the loop matters only for other callers.
void EraseUnheld(ModelStore& store, Element& e) {
  while (!e.chains.empty()) store.Unlink(e, e.chains.begin()->first);
  // The entry is marked and kept in the store, not removed, so the numbers of the other elements
  // still lead to their places.
  e.erased = true;
  e.record.clear();
  e.links.clear();
  e.DropExtras();
  e.support = 0;
  store.DropEntity(e.number);
}

}  // namespace kro_legacy

// The null model makes gieras work on the current one.
int32_t mbueff(int32_t element, int32_t& error) { return gieras(nullptr, element, error); }

// Erases the listed elements that nothing outside the list needs, directly or through others. The
// rest stay and the answer is still KROLegacyOk. Say 7 is built on 5: listing both erases both,
// where gieras would refuse 5 while 7 lives. If an unlisted 9 is built on 7, then 7 stays, and so
// 5 does too. The states are settled first; the model is changed only after that.
int32_t KROLegacyEraseAll(NOVRAModel* model, const std::vector<int32_t>& elements, int32_t& error) {
  ModelStore* store = kro_legacy::StoreOf(model);
  if (!store) return Answer(error, KROLegacyErrNoModel);
  // The state of each element number, at its place (the walk below asks it
  // of every link of the model: a tree of the listed numbers, spread over
  // the heap, cost a miss a level once the model outgrew the caches).
  enum : unsigned char { kOther = 0, kDoomed = 1, kKept = 2 };
  const size_t count = store->elements.size();
  // One place more than there are elements, since numbers start at 1; place 0 is not used.
  std::vector<unsigned char> state(count + 1, kOther);
  // Null for a number outside the store, such as the support 0 of an element without one.
  auto at = [&](int32_t n) -> unsigned char* {
    return n >= 1 && static_cast<size_t>(n) <= count ? &state[static_cast<size_t>(n)] : nullptr;
  };
  bool any = false;
  for (int32_t n : elements) {
    const Element* e = store->Find(n);
    // Numbers that find nothing are passed over, and a number listed twice just gets the same
    // state again. Workspaces are left out, so no element has to be moved to another workspace as
    // in gieras.
    if (e && e->userType != KROLegacyWorkspace) *at(n) = kDoomed, any = true;
  }
  if (!any) return Answer(error, KROLegacyOk);
  // What an element outside the list is made of stays, and so, in turn,
  // does what a staying element of the list is made of.
  std::vector<int32_t> staying;
  // Moves a doomed element to kept and queues it so that its own parts are looked at. The state
  // changes only once, so an element is queued at most once and the walk ends even if links form a
  // loop.
  auto keep = [&](int32_t n) {
    unsigned char* s = at(n);
    if (s && *s == kDoomed) {
      *s = kKept;
      staying.push_back(n);
    }
  };
  // The sets, noted on the way: a second walk over the model for them
  // would meet every element cold again once the model outgrows the caches.
  std::vector<int32_t> sets;
  for (const Element& other : store->elements) {
    if (other.erased) continue;
    // Sets keep nothing alive. A listed set is noted too; it is still live when its links are
    // filtered and is erased in the last loop.
    if (other.userType == KROLegacySet) {
      sets.push_back(other.number);
      continue;
    }
    // A listed element does not hold its parts by being met here. If something keeps it, the walk
    // over staying sees to its parts.
    if (*at(other.number) != kOther) continue;
    keep(other.support);
    for (int32_t l : other.links) keep(l);
  }
  // Spreads the keeping downwards: each kept element keeps its own links and support until nothing
  // new is found. What is still doomed after this is needed only by other doomed elements, or by
  // none.
  while (!staying.empty()) {
    const Element* e = store->Find(staying.back());
    staying.pop_back();
    for (int32_t l : e->links) keep(l);
    if (e->support) keep(e->support);
  }
  std::vector<int32_t> doomed;
  for (size_t n = 1; n <= count; ++n)
    if (state[n] == kDoomed) doomed.push_back(static_cast<int32_t>(n));
  // Everything listed was kept, so the model is left untouched.
  if (doomed.empty()) return Answer(error, KROLegacyOk);
  // All chains are undone before any element is marked erased, so no Unlink runs on a ring that
  // holds an erased element.
  for (int32_t n : doomed) {
    Element* e = store->Find(n);
    while (!e->chains.empty()) store->Unlink(*e, e->chains.begin()->first);
  }
  // Sets forget them.
  for (int32_t set : sets) {
    // Find cannot come back empty here: the sets were live when noted and nothing is erased before
    // the next loop.
    Element& other = *store->Find(set);
    // One pass for each set drops all the doomed numbers together and keeps the order of the
    // others.
    other.links.erase(std::remove_if(other.links.begin(), other.links.end(),
                                     [&](int32_t l) {
                                       const unsigned char* s = at(l);
                                       return s && *s == kDoomed;
                                     }),
                      other.links.end());
  }
  // Leaves each element in the state EraseUnheld would, with the chains already gone.
  for (int32_t n : doomed) {
    Element* e = store->Find(n);
    e->erased = true;
    e->record.clear();
    e->links.clear();
    e->DropExtras();
    e->support = 0;
    store->DropEntity(n);
  }
  return Answer(error, KROLegacyOk);
}

// Walks the model's sets in rising number order. Start with current 0 and pass back each next; end
// 1 with KROLegacyOk means there are no more, so test end and not only the code.
int32_t gisset(NOVRAModel* model, int32_t current, int32_t& next, int32_t& end, int32_t& word) {
  next = 0;
  end = 1;
  ModelStore* store = kro_legacy::StoreOf(model);
  if (!store) return word = KROLegacyErrNoModel;
  for (int32_t n = current + 1; n <= static_cast<int32_t>(store->elements.size()); ++n) {
    Element* e = store->Find(n);
    if (e && e->userType == KROLegacySet) {
      next = n;
      end = 0;
      return word = KROLegacyOk;
    }
  }
  return word = KROLegacyOk;
}

// Walks a set's members in their stored order. With links 4 and 9, current 0 gives 4, 4 gives 9,
// and 9 gives end 1 with next 0.
int32_t gisels(NOVRAModel* model, int32_t set, int32_t current, int32_t& next, int32_t& end, int32_t& word) {
  next = 0;
  end = 1;
  int32_t err;
  Element* s = ModelElement(model, set, err);
  if (!s) return word = err;
  if (s->userType != KROLegacySet) return word = KROLegacyErrWrongType;
  size_t i = 0;
  if (current) {
    while (i < s->links.size() && s->links[i] != current) ++i;
    // current must still be in the set. A member erased during the walk has been dropped from the
    // links, so take its successor before erasing it.
    if (i == s->links.size()) return word = KROLegacyErrArgument;
    ++i;
  }
  if (i < s->links.size()) {
    next = s->links[i];
    end = 0;
  }
  return word = KROLegacyOk;
}

int32_t gircur(NOVRAModel* model, int32_t& workspace, int32_t& error) {
  workspace = 0;
  ModelStore* store = kro_legacy::StoreOf(model);
  if (!store) return Answer(error, KROLegacyErrNoModel);
  workspace = store->currentWorkspace;
  return Answer(error, KROLegacyOk);
}

// Makes a new workspace and returns its number; the current workspace does not change.
int32_t giwwsp(NOVRAModel* model, int32_t& workspace, int32_t& error) {
  workspace = 0;
  ModelStore* store = kro_legacy::StoreOf(model);
  if (!store) return Answer(error, KROLegacyErrNoModel);
  Element& e = store->Add(KROLegacyWorkspace, 1, KROLegacyWorkspace, 1);
  // A workspace belongs to itself, whatever workspace Add gave it.
  e.workspace = e.number;
  workspace = e.number;
  return Answer(error, KROLegacyOk);
}

int32_t giwset(NOVRAModel* model, int32_t& set, int32_t& error) {
  set = 0;
  ModelStore* store = kro_legacy::StoreOf(model);
  if (!store) return Answer(error, KROLegacyErrNoModel);
  set = store->Add(KROLegacySet, 1, KROLegacySet, 1).number;
  return Answer(error, KROLegacyOk);
}

int32_t gisadd(NOVRAModel* model, int32_t set, int32_t element, int32_t& error) {
  int32_t err;
  ModelStore* store = nullptr;
  Element* s = ModelElement(model, set, err, &store);
  if (!s) return Answer(error, err);
  if (s->userType != KROLegacySet) return Answer(error, KROLegacyErrWrongType);
  // The element must be live in the same model, and a set cannot hold itself, though it may hold
  // another set.
  if (!store->Find(element) || element == set) return Answer(error, KROLegacyErrLink);
  // Membership is only this number: it does not stop the element from being erased, and erasing
  // removes it from here.
  s->links.push_back(element);
  return Answer(error, KROLegacyOk);
}
