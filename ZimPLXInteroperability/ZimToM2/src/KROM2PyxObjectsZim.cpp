// Intermediate objects built from older elements.
#include "KROM2PyxObjectsZim.h"

#include <algorithm>
#include <vector>

#include "KROLegacyGeom.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyTopology.h"
#include "KROLegacyTypes.h"
#include "KROM2PyxEngineZim.h"
#include "KROM2PyxZimCommon.h"
#include "NOVRAModel.h"

using namespace kro_m2pyx_zim;

namespace {

// A work area released on every way out.
struct Area {
  KROLegacyWorkArea area;
  Area() = default;
  ~Area() {
    // A first word of 0 is taken as an area that holds nothing, for which detes is skipped. A
    // raise between filling and reading an area still comes through here.
    if (area.words[0]) detes(area);
  }
  // A copy would hold the same words and release the same area a second time.
  Area(const Area&) = delete;
  Area& operator=(const Area&) = delete;
  const int32_t* Ints() const { return lecwai(area); }
  // The fourth word is the number of integers that can be read through Ints; the readers below
  // check their layout against it.
  int32_t Count() const { return area.words[3]; }
};

// An older topology structure, ended on every way out.
class Structure {
 public:
  // Starts and builds the structure of element with the option.
  Structure(int element, int option) {
    istini();
    int32_t error = 0;
    const int32_t status = istchx(element, 0, 0, _number, option, error);
    if (status || error) {
      // The destructor does not run for an object whose constructor throws, so the ending is done
      // here by hand before the error is raised.
      istdel(0);
      RaiseRoutine(error ? error : status, "istchx", __FILE__, __LINE__);
    }
  }
  ~Structure() { istdel(_number); }
  Structure(const Structure&) = delete;
  Structure& operator=(const Structure&) = delete;
  int32_t Number() const { return _number; }

 private:
  int32_t _number = 0;
};

// Older access open for the guard's life.
struct Access {
  // Tied to a scope so that autfof follows autfon even when a checked call between them raises.
  Access() { autfon(); }
  ~Access() { autfof(); }
  Access(const Access&) = delete;
  Access& operator=(const Access&) = delete;
};

// Folds a type stored in the subtype field as GetAllowedType does, so that both classify an
// element alike.
int TypeOf(int element, int& subtype) {
  int32_t record = 0, error = 0, type = 0, s = 0;
  KRO_ZIM_CHECK(giucnz(element, record, error), error, "giucnz");
  lectyp(record, type, s);
  if (type == KROLegacyTypeInSubtype) {
    type = s;
    s = 0;
  }
  subtype = s;
  return type;
}

// The shells of the current structure: faces per shell, then per face its
// element, face number and orientation.
struct Shells {
  // The last three lists run in parallel, shell after shell: with 6 and 4 faces per shell, entries
  // 0 to 5 belong to the first shell and 6 to 9 to the second.
  int32_t count = 0;
  std::vector<int32_t> perShell, faces, numbers, orientations;
};

Shells ReadShells(const Structure& s) {
  // An answer of -1 calls for two more steps before the shells can be read, 0 lets the reading go
  // on at once, and any other value is raised as an error.
  const int32_t open = istch23(s.Number());
  if (open == -1) {
    KRO_ZIM_CHECK(istch3(s.Number()), 0, "istch3");
    KRO_ZIM_CHECK(istch22(s.Number()), 0, "istch22");
  } else if (open != 0) {
    RaiseRoutine(161, "istch23", __FILE__, __LINE__);
  }
  KRO_ZIM_CHECK(iss052(s.Number()), 0, "iss052");
  Area counts, faces, numbers, orientations;
  Shells shells;
  int32_t error = 0;
  KRO_ZIM_CHECK(topfr2(s.Number(), shells.count, counts.area, faces.area, numbers.area, orientations.area, error),
                error, "topfr2");
  // The values are copied out because the work areas are released when this function returns.
  shells.perShell.assign(counts.Ints(), counts.Ints() + counts.Count());
  shells.faces.assign(faces.Ints(), faces.Ints() + faces.Count());
  shells.numbers.assign(numbers.Ints(), numbers.Ints() + numbers.Count());
  shells.orientations.assign(orientations.Ints(), orientations.Ints() + orientations.Count());
  // Summed in 64 bits so that large counts cannot wrap round and match by chance. The shells index
  // all three lists with one running position, so their sizes must agree: counts of 6 and 4 need
  // exactly 10 entries in each.
  int64_t total = 0;
  for (int32_t n : shells.perShell) total += n;
  if (static_cast<int32_t>(shells.perShell.size()) != shells.count ||
      total != static_cast<int64_t>(shells.faces.size()) || shells.faces.size() != shells.numbers.size() ||
      shells.faces.size() != shells.orientations.size())
    RaiseRoutine(KROLegacyErrArgument, "topfr2", __FILE__, __LINE__);
  return shells;
}

}  // namespace

// ------------------------------------------------------------------ curves

KROM2PyxCurveZim::KROM2PyxCurveZim(KROM2PyxEngineZim* engine, int element)
    : KROMMMCurve(engine, static_cast<uint32_t>(element)) {
  // Only the id is stored here; the translation waits until MakeC2 is called.
  Out().Print(2, "KROM2PyxCurveZim::KROM2PyxCurveZim: jele %d.\n", element);
}

// The id 0 is shared by all pcurves, so the element is kept apart: it is what AlreadyExists
// compares and what MakeC2 translates.
KROM2PyxPCurveZim::KROM2PyxPCurveZim(KROM2PyxEngineZim* engine, int element)
    : KROMMMPCurve(engine, 0), _element(element) {}

// The object lists count from 1. The cast relies on the edges being given only pcurves of this
// class, as the constructor and GetEdge do.
int KROM2PyxPCurveZim::AlreadyExists(const KROM2PyxEdgeZim* edge, int element) {
  KROMMMObjects pcurves;
  edge->GetPCurves(pcurves);
  for (int i = 1; i <= pcurves.Size(); ++i)
    if (static_cast<KROM2PyxPCurveZim*>(pcurves[i])->GetJele() == element) return 1;
  return 0;
}

KROM2PyxSurfaceZim::KROM2PyxSurfaceZim(KROM2PyxEngineZim* engine, int element, int orientation)
    : KROMMMSurface(engine, static_cast<uint32_t>(element)), _orientation(orientation) {}

// Goes from the face number to its record, from there to the record of the support, and back to
// that record's element number.
int KROM2PyxSurfaceZim::GetJeleFond(int face) {
  int32_t record = 0, error = 0, support = 0, kind = 0, element = 0;
  KRO_ZIM_CHECK(giucnz(face, record, error), error, "giucnz");
  recfon(record, support, kind);
  KRO_ZIM_CHECK(giurec(support, element, error), error, "giurec");
  return element;
}

// Faces lying on one support share one surface object. The type is tested because the search goes
// by id alone and could meet an object of another kind.
KROM2PyxSurfaceZim* KROM2PyxSurfaceZim::GetSurface(KROM2PyxEngineZim* engine, int face) {
  const int support = GetJeleFond(face);
  if (KROMMMObject* found = engine->Find(static_cast<uint32_t>(support)))
    if (found->GetType() == KROMMMSurfaceType) return static_cast<KROM2PyxSurfaceZim*>(found);
  return engine->Adopt(new KROM2PyxSurfaceZim(engine, support, 1));
}

// ------------------------------------------------------- composite curves

KROM2PyxCcvZim::KROM2PyxCcvZim(KROM2PyxEngineZim* engine, int element)
    : KROMMMWire(engine, static_cast<uint32_t>(element)) {
  // Reads the number of components, their elements and their senses from the older composite, adds
  // one curve for each, and then decides from the end points whether the wire is closed.
  Out().Print(2, "KROM2PyxCcvZim::KROM2PyxCcvZim: jele %d.\n", element);
  int type = 0, subtype = 0;
  {
    Access access;
    type = TypeOf(element, subtype);
  }
  // A wireframe element has no components of a composite to read, so the wire stays empty.
  if (type == KROLegacySolidPart && subtype == 51) return;
  int32_t count = 0, error = 0;
  {
    Access access;
    KRO_ZIM_CHECK(gsntcc(engine->GetModelNumber(), element, count, error), error, "gsntcc");
  }
  // The components are the composite's own links (no copies are made).
  std::vector<int32_t> components;
  KRO_ZIM_CHECK(KROLegacyLinks(element, components), 0, "gsctcc");
  // The number counted by the older routine and the links found must agree, because the loop below
  // takes its bound from the first and its elements from the second.
  if (static_cast<int32_t>(components.size()) != count)
    RaiseRoutine(KROLegacyErrLink, "gsctcc", __FILE__, __LINE__);
  // Positions are counted from 1 in ccvsen but from 0 in the vector. The flag starts at 0 on each
  // pass, and a value other than 0 gives the sense -1.
  for (int32_t i = 0; i < count; ++i) {
    int32_t reversed = 0;
    ccvsen(element, i + 1, reversed);
    const int sense = reversed ? -1 : 1;
    Out().Print("\t\t adding jele %d sens %d.\n", element, sense);
    AddCurve(engine->Adopt(new KROM2PyxCurveZim(engine, components[static_cast<size_t>(i)])), sense);
  }
  // Closed when its last component's end meets its first's start.
  double first[6], last[6];
  int32_t e1 = 0, e2 = 0;
  // If the ends of the first or the last component cannot be read, the wire simply stays open; no
  // error is raised.
  if (count > 0 && tmnext(components.front(), first, e1) == 0 && tmnext(components.back(), last, e2) == 0) {
    // A reversed component is run from its second point to its first. Take two curves that both go
    // from (0,0,0) to (1,0,0), the second reversed: the start is the first point of one, the end
    // is the first point of the other, and the wire is closed.
    const double* start = ccvsen(element, 1, e1) == 0 && e1 ? first + 3 : first;
    const double* end = ccvsen(element, count, e2) == 0 && e2 ? last : last + 3;
    const double dx = start[0] - end[0], dy = start[1] - end[1], dz = start[2] - end[2];
    const double t = engine->GetResolution();
    if (dx * dx + dy * dy + dz * dz <= t * t) SetClosureOn();
  }
}

// The unnamed argument only tells this constructor from the one that reads a composite curve; its
// value is not used.
KROM2PyxCcvZim::KROM2PyxCcvZim(KROM2PyxEngineZim* engine, int id, int)
    : KROMMMWire(engine, static_cast<uint32_t>(id)) {}

// A new curve object is made on each call, even when the element already has one. The sense
// belongs to this wire and not to the curve.
void KROM2PyxCcvZim::AddZimCurve(KROM2PyxEngineZim* engine, int element, int sense) {
  Out().Print("\t\t adding jele %d sens %d.\n", element, sense);
  AddCurve(engine->Adopt(new KROM2PyxCurveZim(engine, element)), sense);
}

// ------------------------------------------------------------------ edges

int KROM2PyxEdgeZim::GetCle(int element) {
  // Two uses of one edge lead to the same record: if uses 31 and 47 both refer to the edge
  // numbered 20, both give 20, and that is the id the shared edge is found by.
  int32_t record = 0, error = 0, referred = 0, key = 0;
  KRO_ZIM_CHECK(giucnz(element, record, error), error, "giucnz");
  KRO_ZIM_CHECK(recbig(record, 124, referred), 0, "recbig");
  KRO_ZIM_CHECK(giurec(referred, key, error), error, "giurec");
  return key;
}

KROM2PyxEdgeZim::KROM2PyxEdgeZim(KROM2PyxEngineZim* engine, int element)
    : KROMMMEdge(engine, static_cast<uint32_t>(GetCle(element))) {
  // The edge starts with the pcurve of the use it was made for; GetEdge adds those of the other
  // uses as they turn up.
  AddPCurve(engine->Adopt(new KROM2PyxPCurveZim(engine, element)), 1);
}

KROM2PyxEdgeZim* KROM2PyxEdgeZim::AlreadyExists(KROM2PyxEngineZim* engine, int element) {
  KROMMMObject* found = engine->Find(static_cast<uint32_t>(GetCle(element)));
  return found && found->GetType() == KROMMMEdgeType ? static_cast<KROM2PyxEdgeZim*>(found) : nullptr;
}

KROM2PyxEdgeZim* KROM2PyxEdgeZim::GetEdge(KROM2PyxEngineZim* engine, int element) {
  // Say uses 31 and 47 have the key 20. The first call, for 31, makes edge 20 with one pcurve; the
  // call for 47 finds it and adds a second; another call for 31 changes nothing.
  if (KROM2PyxEdgeZim* edge = AlreadyExists(engine, element)) {
    if (!KROM2PyxPCurveZim::AlreadyExists(edge, element))
      edge->AddPCurve(engine->Adopt(new KROM2PyxPCurveZim(engine, element)), 1);
    return edge;
  }
  return engine->Adopt(new KROM2PyxEdgeZim(engine, element));
}

// ------------------------------------------------------------------ loops

KROM2PyxLoopZim::KROM2PyxLoopZim(KROM2PyxEngineZim* engine, KROMMMFace* face, int count, int sign,
                                 const int* edgeElements, const int16_t* orientations)
    : KROMMMLoop(engine, face, 0) {
  for (int i = 0; i < count; ++i) {
    // Three edges with a negative sign are taken as 2, 1, 0, and a sign of 0 counts as forward.
    // The orientation is read at the same k, so it stays with its edge.
    const int k = sign >= 0 ? i : count - 1 - i;
    AddEdge(KROM2PyxEdgeZim::GetEdge(engine, edgeElements[k]), orientations[k]);
  }
}

// ------------------------------------------------------------------ faces

namespace {

// The loops of face faceNumber of the current structure added to the face:
// the first with its own sign, the others with theirs negated.
void SetLoops(KROM2PyxEngineZim* engine, KROM2PyxFaceZim* face, int faceNumber) {
  // The words hold a pair for each loop, its edge count and sign, then the edges of all loops,
  // then all their senses. Two loops of 4 and 3 edges take 4 + 7 + 7 = 18 words, with edges from
  // index 4 and senses from index 11.
  int32_t loops = 0, error = 0;
  Area area;
  KRO_ZIM_CHECK(topfad(faceNumber, loops, area.area, error), error, "topfad");
  const int32_t* words = area.Ints();
  const int32_t size = area.Count();
  // Tested before the pairs are read, since the next loop already walks through them.
  if (loops < 0 || !words || 2 * static_cast<int64_t>(loops) > size)
    RaiseRoutine(KROLegacyErrArgument, "topfad", __FILE__, __LINE__);
  int64_t uses = 0;
  for (int32_t l = 0; l < loops; ++l) uses += words[2 * l] > 0 ? words[2 * l] : 0;
  // The size must match the layout exactly; the edge and sense pointers below move forward with no
  // further test against the end of the area.
  if (2 * static_cast<int64_t>(loops) + 2 * uses != size)
    RaiseRoutine(KROLegacyErrArgument, "topfad", __FILE__, __LINE__);
  const int32_t* edges = words + 2 * loops;
  const int32_t* senses = edges + uses;
  for (int32_t l = 0; l < loops; ++l) {
    const int32_t count = words[2 * l];
    const int32_t sign = l == 0 ? words[2 * l + 1] : -words[2 * l + 1];
    std::vector<int16_t> orientations(static_cast<size_t>(count));
    // Keeps the low 16 bits as a signed value, so a sense stored as 65535 comes out as -1, the
    // same as a full -1.
    for (int32_t i = 0; i < count; ++i) orientations[static_cast<size_t>(i)] = static_cast<int16_t>(senses[i] & 0xffff);
    face->AddLoop(engine->Adopt(new KROM2PyxLoopZim(engine, face, count, sign, edges, orientations.data())));
    // Both pointers move by the same count, so the next loop finds its edges and its senses at
    // matching places.
    edges += count;
    senses += count;
  }
}

}  // namespace

KROM2PyxFaceZim::KROM2PyxFaceZim(KROM2PyxEngineZim* engine, int element, int faceNumber)
    : KROMMMFace(engine, static_cast<uint32_t>(element)) {
  // The surface is fetched before any loop is read; it may already belong to another face on the
  // same support.
  SetSurface(KROM2PyxSurfaceZim::GetSurface(engine, element), 1);
  // A number other than 0 refers to the structure that is current now, so the shell that passes it
  // must keep its structure alive until the face is built.
  if (faceNumber != 0) {
    SetLoops(engine, this, faceNumber);
    return;
  }
  // In a structure built from the face alone, that face is number 1. The structure lasts until the
  // constructor ends, after the loops have been read from it.
  Structure own(element, 2);
  SetLoops(engine, this, 1);
}

KROM2PyxFaceZim* KROM2PyxFaceZim::GetFace(KROM2PyxEngineZim* engine, int element, int faceNumber) {
  // A face found here keeps the loops it was built with, and the face number is then not used at
  // all.
  if (KROMMMObject* found = engine->Find(static_cast<uint32_t>(element)))
    if (found->GetType() == KROMMMFaceType) return static_cast<KROM2PyxFaceZim*>(found);
  return engine->Adopt(new KROM2PyxFaceZim(engine, element, faceNumber));
}

// ------------------------------------------------------------------ shells

KROM2PyxShellZim::KROM2PyxShellZim(KROM2PyxEngineZim* engine, int element, int sense)
    : KROMMMShell(engine, static_cast<uint32_t>(element)) {
  // The lookup serves only as a test: a number without a record raises before a structure is
  // started.
  int32_t record = 0, error = 0;
  KRO_ZIM_CHECK(giucnz(element, record, error), error, "giucnz");
  // The structure is ended here too: nothing else ends it.
  Structure s(element, 3);
  const Shells shells = ReadShells(s);
  // All faces go into this one shell, whatever the counts per shell say. With sense 1, a face of
  // orientation 1 is added with 1 and one of any other orientation with -1. The structure must
  // still be open, since new faces read their loops from it.
  for (size_t i = 0; i < shells.faces.size(); ++i)
    AddFace(KROM2PyxFaceZim::GetFace(engine, shells.faces[i], shells.numbers[i]),
            shells.orientations[i] == 1 ? sense : -sense);
}

KROM2PyxShellZim::KROM2PyxShellZim(KROM2PyxEngineZim* engine, int id, int count, const int* faceElements,
                                   const int* faceOrientations, int sense, const int* faceNumbers)
    : KROMMMShell(engine, static_cast<uint32_t>(id)) {
  // The three arrays are read at the same index and need count entries each; only the numbers may
  // be left out, and each new face then opens its own structure.
  for (int i = 0; i < count; ++i)
    AddFace(KROM2PyxFaceZim::GetFace(engine, faceElements[i], faceNumbers ? faceNumbers[i] : 0),
            faceOrientations[i] == 1 ? sense : -sense);
}

void KROM2PyxVolumeZim::MakeShells(KROM2PyxEngineZim* engine, int element, int sense, KROMMMObjects& out) {
  int32_t record = 0, error = 0;
  KRO_ZIM_CHECK(giucnz(element, record, error), error, "giucnz");
  // Stays open until the last shell is made, because the face numbers passed on below only have a
  // meaning within it.
  Structure s(element, 3);
  Shells shells = ReadShells(s);
  // Each entry is replaced in place by its element number, which is what the shells look faces up
  // by. An entry that is not a face is only noted on the error trace.
  for (int32_t& face : shells.faces) {
    int subtype = 0;
    if (TypeOf(face, subtype) != KROLegacyFace) Err().Print(2, " FR parent is not a face\n");
    int32_t number = 0;
    KRO_ZIM_CHECK(giurec(face, number, error), error, "giurec");
    face = number;
  }
  // The start of the current shell in the parallel lists: counts of 6 and 4 give 0 for the first
  // shell and 6 for the second.
  size_t at = 0;
  for (int32_t count : shells.perShell) {
    out.Append(engine->Adopt(new KROM2PyxShellZim(engine, element, count, shells.faces.data() + at,
                                                  shells.orientations.data() + at, sense,
                                                  shells.numbers.data() + at)));
    at += static_cast<size_t>(count);
  }
}

KROM2PyxShellsZim::KROM2PyxShellsZim(KROM2PyxEngineZim* engine, int element)
    : KROMMMBody(engine, static_cast<uint32_t>(element)) {
  // The shells go straight into the body, with no volume between them, and the sense 1 keeps the
  // faces as the structure orients them.
  KROMMMObjects shells;
  KROM2PyxVolumeZim::MakeShells(engine, element, 1, shells);
  for (int i = 1; i <= shells.Size(); ++i) AddShell(shells[i]);
}

namespace {

// The start and end of a wireframe's edge: a 3D curve's over its range, an
// older edge's (tmnext); false when they cannot be read.
bool CurveEnds(NOVRAModel* model, int32_t curve, double points[6]) {
  // The first call asks only for the parameter range, the next two for the points at its bounds.
  // If one of the three fails, the element is tried as an older edge instead.
  int32_t error = 0;
  double range[2];
  if (KROLegacyCurveEval(model, curve, 0, nullptr, nullptr, range, error) == 0 &&
      KROLegacyCurveEval(model, curve, range[0], points, nullptr, nullptr, error) == 0 &&
      KROLegacyCurveEval(model, curve, range[1], points + 3, nullptr, nullptr, error) == 0)
    return true;
  return tmnext(curve, points, error) == 0;
}

}  // namespace

KROM2PyxWiresZim::KROM2PyxWiresZim(KROM2PyxEngineZim* engine, int element)
    : KROMMMBody(engine, static_cast<uint32_t>(element)) {
  Out().Print("KROM2PyxWiresZim::KROM2PyxWiresZim: jele %d.\n", element);
  // Counts downwards across all wireframes, so wires of different bodies get different ids and
  // none equals a positive element number.
  static int lastWire = 0;
  int32_t wires = 0, error = 0;
  KROLegacyWorkArea area;
  {
    Access access;
    KRO_ZIM_CHECK(expfr1(element, wires, area, error), error, "expfr1");
  }
  // For each wire the list holds its number of edges and then a curve and a sense for each edge:
  // 2, 11, 1, 12, -1 is one wire that runs along curve 11 and back along curve 12.
  const int32_t* values = lecwai(area);
  const int32_t size = area.words[3];
  int32_t at = 0;
  for (int32_t w = 0; w < wires && at < size; ++w) {
    const int32_t edges = values[at++];
    auto* wire = engine->Adopt(new KROM2PyxCcvZim(engine, --lastWire, w + 1));
    double start[3] = {0, 0, 0}, end[3] = {0, 0, 0};
    bool ends = true;
    // A pair is read only when both of its values lie inside the list, so a count that promises
    // too much ends the wire early.
    for (int32_t i = 0; i < edges && at + 1 < size; ++i, at += 2) {
      Out().Print("\t\t adding jele %d sens %d. in Wire\n", values[at], values[at + 1]);
      wire->AddZimCurve(engine, values[at], values[at + 1]);
      // The wire's start and end along the senses (a curve's ends).
      double points[6];
      const bool read = CurveEnds(engine->GetModelNumber(), values[at], points);
      // One curve whose ends cannot be read is enough to leave the wire open, although the curve
      // itself has been added.
      ends = ends && read;
      if (!read) continue;
      const double* from = values[at + 1] < 0 ? points + 3 : points;
      const double* to = values[at + 1] < 0 ? points : points + 3;
      // The start is taken from the first edge alone, while the end is overwritten by each edge in
      // turn, so that the last one read stays.
      if (i == 0) std::copy(from, from + 3, start);
      std::copy(to, to + 3, end);
    }
    // Closed when its end meets its start.
    const double dx = start[0] - end[0], dy = start[1] - end[1], dz = start[2] - end[2];
    // Without the ends flag, points still at their initial zeros would coincide and pass for a
    // closed wire. A wire of a single edge is not marked closed here.
    const double t = engine->GetResolution();
    if (ends && edges > 1 && dx * dx + dy * dy + dz * dz <= t * t) wire->SetClosureOn();
    AddWire(wire);
  }
  // Comes after the loop because values points into this area.
  detes(area);
}

KROM2PyxSolidZim::KROM2PyxSolidZim(KROM2PyxEngineZim* engine, int element, const std::vector<int32_t>& lumps)
    : KROMMMBody(engine, static_cast<uint32_t>(element)) {
  for (int32_t lump : lumps) {
    // A lump that already has a volume is used again. An object of another kind under the same id
    // does not count, and a new volume is made.
    KROMMMObject* found = engine->Find(static_cast<uint32_t>(lump));
    AddShell(found && found->GetType() == KROMMMVolumeType ? found
                                                            : engine->Adopt(new KROM2PyxVolumeZim(engine, lump)));
  }
}

int KROM2PyxSolidZim::GetLumps(int element, std::vector<int32_t>& lumps) {
  std::vector<int32_t> members;
  // Starting from 0 gives the first member, and each member then leads to the next, until the
  // chain returns to the element, gives 0 or reports an error. The cap of 1048576 members ends the
  // walk on a chain that never closes.
  for (int32_t previous = 0, next = 0; members.size() < (1u << 20); previous = next) {
    if (lecchn(KROLegacyChainMembers, element, previous, next) || next == element || next == 0) break;
    members.push_back(next);
  }
  // All or nothing: a single member of another kind gives 0, and the caller's list is not touched
  // until every member has passed.
  for (int32_t member : members) {
    int subtype = 0;
    if (TypeOf(member, subtype) != KROLegacySolidRoot || subtype != 0) return 0;
  }
  lumps.insert(lumps.end(), members.begin(), members.end());
  return static_cast<int>(members.size());
}

KROM2PyxVolumeZim::KROM2PyxVolumeZim(KROM2PyxEngineZim* engine, int element)
    : KROMMMVolume(engine, static_cast<uint32_t>(element)) {
  // An unexpected type is only written to the error trace; the shells are read all the same.
  int subtype = 0;
  const int type = TypeOf(element, subtype);
  if (type != KROLegacyVolume && type != KROLegacySolidPart && type != KROLegacySolidRoot)
    Err().Print(2, " wrong type \n");
  if (type == KROLegacySolidPart && subtype != 0 && subtype != 52)
    Err().Print(2, " wrong type migr 253, itps !=0 et !=52 \n");
  // The store's senses are the newer kernel's sides already (-1 where the
  // face's normal points out of the matter): taken as they are, as for
  // stand-alone shells (turned round, every solid came out inside out).
  KROMMMObjects shells;
  // The shells carry the same id as this volume, so they cannot be told apart by number. With
  // sense 1, faces of orientation 1 are added with 1 and the others with -1.
  MakeShells(engine, element, 1, shells);
  for (int i = 1; i <= shells.Size(); ++i) AddShell(static_cast<KROMMMShell*>(shells[i]));
}
