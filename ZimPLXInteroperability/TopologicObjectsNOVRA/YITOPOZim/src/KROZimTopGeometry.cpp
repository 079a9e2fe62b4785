// The error path of the older topology objects, a face's geometry
// orientation and an older volume's shells and box.
#include "KROZimTopGeometry.h"

#include <algorithm>
#include <string>

#include "KROKernelErrors.h"
#include "KROLegacyGeom.h"
#include "KROLegacyRoutines.h"
#include "KROLegacyTopology.h"
#include "KROLegacyTypes.h"
#include "KROZimTopErrors.h"
#include "NOVRAModel.h"

// Raises the numbered errors of the older topology objects and reads what the newer views need
// from an older face or volume: a face's geometry orientation, a volume's shells with signed
// faces, and its box. InitShells reads the shells on the first call that needs them, a lump
// through the topology structure and another volume through gsrvol and gsvofa; both ways end in
// Keep, which stores them. The box is read apart and kept until ApplyTransformation clears it. The
// element's model is made current first, since several of the kernel routines take an element
// number alone.
KRO_IMPLEMENT_CLASS(KROTopObjNOVRAErrors, KROInternalError, "TopologicObjectsNOVRA")

void KROTopObjNOVRAErrors::GetErrorTable(int& count, const KROErrDsc*& table) const {
  // The one entry is all zero and null, yet count includes it, so a reader gets a valid table that
  // describes no error.
  static const KROErrDsc entries[1] = {{0, nullptr, nullptr, nullptr}};
  count = 1;
  table = entries;
}

// Callers rely on this not coming back: MakeCurrent, for one, uses its entity straight after the
// test that raises. The number travels as decimal text.
void KROZimRaiseTopologyError(int32_t number) {
  KRORaiseTopObInt("TopObIntSubd", std::to_string(number).c_str(), 10);
}

namespace {

// Makes the element's model current for the routines that work on the
// current model; a missing model or element is raised as such.
void MakeCurrent(int32_t model, int32_t element) {
  NOVRAModel* m = NOVRAModel::FromNumber(model);
  NOVRAEntity* entity = m ? m->EntityFromJele(element) : nullptr;
  if (!entity) KROZimRaiseTopologyError(KROLegacyErrNoElement);
  entity->MakeCurrent();
}

}  // namespace

int16_t KROZimFaceGeometryOrientation(int32_t model, int32_t face) {
  MakeCurrent(model, face);
  std::vector<unsigned char> bytes;
  int32_t error = 0;
  // The routine's own error number is raised when it gave one, else the no-element error, so a
  // failure is not reported as number 0.
  if (pptfax(face, bytes, error) != 0 || error != 0) KROZimRaiseTopologyError(error ? error : KROLegacyErrNoElement);
  if (bytes.empty()) KROZimRaiseTopologyError(KROZimErrNoGeometry);
  // Any first byte other than 1 gives -1, so the result is never 0; KROZimFace keeps 0 to mean an
  // orientation not yet read.
  return bytes[0] == 1 ? 1 : -1;
}

int32_t KROZimVolumeShells::GetNbDomains() {
  InitShells();
  return _shellCount;
}

int32_t KROZimVolumeShells::GetNbInternalDomains() {
  InitShells();
  return _shellCount - 1;
}

// The index counts from 1. The reference points into _shells, which InitShells fills once and
// ApplyTransformation leaves alone.
const KROZimShellFaces& KROZimVolumeShells::GetDomain(int32_t index) {
  InitShells();
  if (index < 1 || index > _shellCount) KROZimRaiseTopologyError(KROZimErrDomainIndex);
  return _shells[static_cast<size_t>(index - 1)];
}

KROMathBox KROZimVolumeShells::GetBoundingBox() {
  // An empty box stands for one not read yet, so the kernel is asked on the first call and again
  // after a move.
  if (_box.IsEmpty()) {
    MakeCurrent(_model, _element);
    double box[6] = {0, 0, 0, 0, 0, 0};
    int32_t error = 0;
    if (tpgbox(_element, 0, box, error) != 0 || error != 0)
      KROZimRaiseTopologyError(error ? error : KROLegacyErrNoElement);
    _box.SetExtremities(box[0], box[1], box[2], box[3], box[4], box[5]);
  }
  return _box;
}

void KROZimVolumeShells::ApplyTransformation(const double transformation[12]) {
  MakeCurrent(_model, _element);
  int32_t first = 0, second = 0, third = 0, error = 0;
  if (ytelfx(_element, transformation, 0, 0, first, second, third, error) != 0 || error != 0)
    KROZimRaiseTopologyError(error ? error : KROLegacyErrArgument);
  // A move changes where the faces lie, not which faces a shell has, so the box is dropped and the
  // shells stay.
  _box = KROMathBox();
}

namespace {

// An integer work area released with the guard.
struct Area {
  KROLegacyWorkArea area;
  Area() = default;
  Area(const Area&) = delete;
  Area& operator=(const Area&) = delete;
  ~Area() { detes(area); }
};

// The older topology structure of an element, ended with the guard.
class Structure {
 public:
  explicit Structure(int32_t element) {
    int32_t error = 0;
    if (istini() != 0) KROZimRaiseTopologyError(KROLegacyErrArgument);
    _started = true;
    if (istchx(element, 0, 0, _number, 3, error) != 0 || error != 0)
      KROZimRaiseTopologyError(error ? error : KROLegacyErrArgument);
  }
  ~Structure() {
    if (_started) istdel(_number);
  }
  Structure(const Structure&) = delete;
  Structure& operator=(const Structure&) = delete;
  int32_t Number() const { return _number; }

 private:
  bool _started = false;
  int32_t _number = 0;
};

// The shells of a lump from the older topology structure: its faces in
// shell order and their senses in the shell (-1 where the face's surface
// normal points out of the matter).
void ReadLumpShells(int32_t element, std::vector<int32_t>& perShell, std::vector<int32_t>& faces,
                    std::vector<int32_t>& senses) {
  Structure structure(element);
  int32_t shells = 0, error = 0;
  // Held by guards, so that each raise below still frees the four areas.
  Area counts, elements, numbers, orientations;
  if (topfr2(structure.Number(), shells, counts.area, elements.area, numbers.area, orientations.area, error) != 0 ||
      error != 0)
    KROZimRaiseTopologyError(error ? error : KROLegacyErrArgument);
  const int32_t* c = lecwai(counts.area);
  const int32_t* f = lecwai(elements.area);
  const int32_t* o = lecwai(orientations.area);
  if (shells > 0 && (!c || !f || !o)) KROZimRaiseTopologyError(KROLegacyErrWorkArea);
  // Every count bounded by its area.
  if (shells > counts.area.words[3]) KROZimRaiseTopologyError(KROLegacyErrWorkArea);
  // Faces and orientations are read with one index, so the shorter of the two areas limits both.
  const int32_t total = std::min(elements.area.words[3], orientations.area.words[3]);
  int32_t at = 0;
  for (int32_t s = 0; s < shells; ++s) {
    // Compared with what is left instead of adding to at, which keeps the sum from overflowing:
    // with total 10 and at 6, a count of 5 exceeds the 4 left and raises.
    if (c[s] < 0 || c[s] > total - at) KROZimRaiseTopologyError(KROLegacyErrWorkArea);
    perShell.push_back(c[s]);
    for (int32_t i = 0; i < c[s]; ++i, ++at) {
      faces.push_back(f[at]);
      // Turned into the coding that Keep expects from either reader: 2 for reversed, 1 for the
      // rest.
      senses.push_back(o[at] < 0 ? 2 : 1);
    }
  }
}

}  // namespace

void KROZimVolumeShells::InitShells() {
  if (_shellCount != -1) return;
  NOVRAModel* model = NOVRAModel::FromNumber(_model);
  if (!model) KROZimRaiseTopologyError(KROLegacyErrNoElement);
  MakeCurrent(_model, _element);
  int32_t type = 0, subtype = 0;
  // A failed type read also falls through to the general volume reading below.
  if (lectyp(_element, type, subtype) == 0 && type == KROLegacySolidRoot && subtype == 0) {
    std::vector<int32_t> perShell, faces, senses;
    ReadLumpShells(_element, perShell, faces, senses);
    Keep(perShell, faces, senses);
    return;
  }
  // gsrvol gives the sizes first, because gsvofa fills arrays that the caller has already sized.
  int32_t shells = 0, uses = 0, error = 0;
  if (gsrvol(model, _element, shells, uses, error) != 0 || error != 0)
    KROZimRaiseTopologyError(error ? error : KROLegacyErrNoElement);
  std::vector<int32_t> perShell(static_cast<size_t>(shells)), faces(static_cast<size_t>(uses)),
      senses(static_cast<size_t>(uses));
  int32_t other = 0;
  if (gsvofa(model, _element, other, perShell.data(), faces.data(), senses.data(), error) != 0 || error != 0)
    KROZimRaiseTopologyError(error ? error : KROLegacyErrNoElement);
  Keep(perShell, faces, senses);
}

void KROZimVolumeShells::Keep(const std::vector<int32_t>& perShell, const std::vector<int32_t>& faces,
                              const std::vector<int32_t>& senses) {
  const int32_t shells = static_cast<int32_t>(perShell.size());
  // Built aside, kept only whole: a face whose orientation fails leaves no
  // shell.
  std::vector<KROZimShellFaces> built(static_cast<size_t>(shells));
  size_t at = 0;
  for (int32_t s = 0; s < shells; ++s) {
    KROZimShellFaces& shell = built[static_cast<size_t>(s)];
    shell.location = s == 0 ? 1 : -1;
    // perShell says how many entries of the flat faces list belong to each shell, so counts {6, 2}
    // split eight faces into 0 to 5 and 6 to 7; the second test stops at the list's end if the
    // counts ask for more.
    for (int32_t f = 0; f < perShell[static_cast<size_t>(s)] && at < faces.size(); ++f, ++at) {
      const int16_t sense = senses[at] == 2 ? -1 : 1;
      shell.faces.push_back(faces[at]);
      // The sign kept is the product of both: a face of geometry orientation -1 used with sense 2
      // gives -1 * -1 = 1.
      shell.orientations.push_back(static_cast<int16_t>(KROZimFaceGeometryOrientation(_model, faces[at]) * sense));
    }
  }
  _shells = std::move(built);
  // Set last, since a count other than -1 tells InitShells that the shells are complete.
  _shellCount = shells;
}
