// Older solids assembled from the elements of a body's domains.
#include "KROZimBodyBuild.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KRODowngradeErrors.h"
#include "KRODynMassProperties3D.h"
#include "KRODynMassPropertiesCreate.h"
#include "KRODowngradeRoutines.h"
#include "KROLegacyCreate.h"
#include "KROLegacyRoutines.h"
#include "KROLegacySolidBuild.h"
#include "KROLegacyTypes.h"
#include "KROMathPoint.h"
#include "KROTrace.h"
#include "NOVRAModel.h"

namespace {

// Volumes and solids share this type. Where the difference matters, as in CheckMassProperties, the
// subtype tells them apart.
constexpr int32_t kVolumeOrSolid = 254;
constexpr int32_t kSkin = 13;
constexpr int32_t kPoint = 1;
// The mass check's bounds: centres within this many older point
// tolerances, volumes within this share.
constexpr double kCentreTolerances = 1000;
constexpr double kVolumeRatio = 0.04;

[[noreturn]] void RaiseInternal(unsigned id, const char* file, int line) {
  auto* error = new PyxToZimGeometryInternalError(id);
  error->Throw(file, line);
}

// The error's id is PyxToZimMiscError whatever failed; the older routine's own code travels as the
// second error number.
[[noreturn]] void RaiseCreation(int32_t code, const char* file, int line) {
  auto* error = new PyxToZimGeometryCreationError(PyxToZimMiscError);
  error->SetErrorNumbers(0, code);
  error->Throw(file, line);
}

}  // namespace

ZimWireEdgeList::ZimWireEdgeList(int count, std::vector<int> edges, std::vector<int> orientations)
    : _count(count), _edges(std::move(edges)), _orientations(std::move(orientations)) {}

ZimBodyBuild::ZimBodyBuild(int model) : _model(model) {}

// Only the pointer is kept, so the caller's array must stay alive and unchanged until Build has
// returned.
void ZimBodyBuild::SetElements(int count, const int* elements) {
  _count = count;
  _elements = elements;
}

// Flattens the wires into one run of edges plus a count per wire. Wires of 3 and 2 edges give
// counts {3, 2}, a total of 5 and a _count of 2. Null entries are skipped, and whatever an earlier
// call stored is replaced.
void ZimBodyBuild::SetWireEdges(const KROListPtrZimWireEdgeList& wires) {
  _wireCounts.clear();
  _edges.clear();
  _orientations.clear();
  _edgeTotal = 0;
  for (int i = 1; i <= wires.Size(); ++i) {
    const ZimWireEdgeList* w = wires[i];
    if (!w) continue;
    _wireCounts.push_back(w->GetEdgeCount());
    _edgeTotal += w->GetEdgeCount();
    _edges.insert(_edges.end(), w->GetEdges().begin(), w->GetEdges().end());
    _orientations.insert(_orientations.end(), w->GetOrientations().begin(), w->GetOrientations().end());
  }
  // From here _count is the number of wires, no longer that of the elements given to SetElements.
  _count = static_cast<int>(_wireCounts.size());
}

// Sorts the elements by type, then brings them to members of one solid: volumes go in as they are,
// while skins, wire edges or points are first gathered into a single member. A refused gathering
// raises, but a refused solid comes back as 0 from MakeZimSolid.
int ZimBodyBuild::Build() {
  NOVRAModel* m = NOVRAModel::FromNumber(_model);
  if (!m) RaiseInternal(PyxToZimBadArgument, __FILE__, __LINE__);
  int solids = 0, skins = 0, points = 0;
  // With wire edges _count counts wires, so it must not index _elements. The three counters then
  // stay 0 and the wire branch below is taken.
  if (_edgeTotal == 0) {
    for (int i = 0; i < _count; ++i) {
      NOVRAEntity* entity = m->EntityFromJele(_elements[i]);
      if (!entity) RaiseInternal(PyxToZimBadArgument, __FILE__, __LINE__);
      // lectyp is given no model, so the entity is made current before its type is read.
      entity->MakeCurrent();
      int32_t type = 0, subtype = 0;
      lectyp(_elements[i], type, subtype);
      solids += type == kVolumeOrSolid;
      skins += type == kSkin;
      points += type == kPoint;
    }
  }
  if ((solids || skins) && points) RaiseInternal(PyxToZimMixedTopology, __FILE__, __LINE__);
  // Volumes alone need no gathering step, and MakeZimSolid may leave some of them out.
  if (solids && !skins) return MakeZimSolid(_model, _count, _elements);
  int32_t member = 0, error = 0;
  if (skins) {
    // The skins as one open lump.
    member = CreateFr2d(_model, _count, _elements);
    m->EntityFromJele(member)->MakeCurrent();
    if (int32_t answer = modtys(member, KROZimSkinLumpModifier)) RaiseCreation(answer, __FILE__, __LINE__);
  } else if (_edgeTotal) {
    // The wires' edges as one wireframe.
    if (crefr1(m, _count, _wireCounts.data(), _edgeTotal, _edges.data(), 255, _orientations.data(), member, error))
      RaiseCreation(error, __FILE__, __LINE__);
  } else if (points) {
    // The isolated points as one set.
    std::vector<int32_t> elements(_elements, _elements + _count);
    if (crefr0(m, _count, elements.data(), member, error)) RaiseCreation(error, __FILE__, __LINE__);
  } else {
    // Nothing was counted and there are no edges: the solid is asked for with no members.
    return MakeZimSolid(_model, 0, nullptr);
  }
  // A lone member skips MakeZimSolid's volume test, so an open lump, a wireframe or a point set is
  // still attached.
  return MakeZimSolid(_model, 1, &member);
}

// Joins the faces of the skins into one lump and returns its number. The skins are used up: after
// success the caller must not use their numbers again. A refusal while the skins are read or the
// lump is created raises before any skin is touched.
int CreateFr2d(int model, int count, const int* skins) {
  NOVRAModel* m = NOVRAModel::FromNumber(model);
  if (!m || count < 1 || !skins) RaiseInternal(PyxToZimBadArgument, __FILE__, __LINE__);
  std::vector<int32_t> shells, faces, senses;
  for (int i = 0; i < count; ++i) {
    std::vector<int32_t> perShell, f, s;
    int32_t error = 0;
    // Each skin's three lists are appended in the same order, so a face and its sense keep the
    // same index across all the skins.
    if (expfr2(m, skins[i], perShell, f, s, error)) RaiseCreation(error, __FILE__, __LINE__);
    shells.insert(shells.end(), perShell.begin(), perShell.end());
    faces.insert(faces.end(), f.begin(), f.end());
    for (int32_t sense : s) senses.push_back(-sense);  // the side the skin faces is out of the matter
  }
  int32_t lump = 0, error = 0;
  if (crevel2(m, 0, 0, 0, static_cast<int32_t>(shells.size()), shells.data(), faces.data(), senses.data(), lump,
              error))
    RaiseCreation(error, __FILE__, __LINE__);
  // The skins go only now that the lump holds their faces.
  for (int i = 0; i < count; ++i) {
    // The outcome of the removal is not looked at, as the lump is already made.
    int32_t ignored = 0;
    m->EntityFromJele(skins[i])->MakeCurrent();
    mbueff(skins[i], ignored);
  }
  return lump;
}

// Returns the new solid's number, or 0 if the model is not found or the solid is refused; callers
// have to test for 0. With a count of 0 the member pointer may be null, since it is never read.
int MakeZimSolid(int model, int count, const int* members) {
  NOVRAModel* m = NOVRAModel::FromNumber(model);
  if (!m) return 0;
  // With several members, the lumps that close no volume are left out,
  // unless none closes one.
  std::vector<int> attached;
  for (int i = 0; i < count; ++i) {
    int32_t type = 0, subtype = 0, answer = 0, error = 0;
    if (NOVRAEntity* entity = m->EntityFromJele(members[i])) entity->MakeCurrent();
    // Only a clear answer drops a member: if lectyp or vorvol fails, the member stays. Of three
    // lumps where only the second gets answer 1, the first and third are attached.
    if (count > 1 && lectyp(members[i], type, subtype) == 0 && type == kVolumeOrSolid &&
        vorvol(m, members[i], 1, answer, error) == 0 && answer == 1)
      continue;
    attached.push_back(members[i]);
  }
  if (attached.empty()) attached.assign(members, members + count);
  // The returned code is dropped on purpose of the check: it only writes to the trace and does not
  // stop the solid from being made.
  for (int member : attached) CheckZimTopology(model, member);
  int32_t solid = 0, error = 0;
  if (KROLegacyMakeSolid(m, static_cast<int32_t>(attached.size()), attached.data(), solid, error)) return 0;
  return solid;
}

// Compares the older element with the newer body and reports differences to the trace only. A
// result of 0 therefore also covers an inactive trace, a null body and a difference beyond the
// bounds; other values mean that a query failed.
int CheckMassProperties(KROBody* body, int model, int element) {
  KROTrace trace("MassProperties", "Check the massproperties validity", KROTraModeLine, "STDOUT", 1024);
  if (!trace.IsActive() || !body) return 0;
  NOVRAModel* m = NOVRAModel::FromNumber(model);
  NOVRAEntity* entity = m ? m->EntityFromJele(element) : nullptr;
  if (!entity) return KROLegacyErrNoElement;
  entity->MakeCurrent();
  // The older volume and centre: a solid's members' by volume.
  std::vector<int32_t> parts;
  int32_t type = 0, subtype = 0;
  if (int32_t code = lectyp(element, type, subtype)) return code;
  if (type == kVolumeOrSolid && subtype == KROLegacySolidSubtype) {
    // Walks the chain of members from 0, each step starting at the member found before. It ends on
    // a failed read, on 0, or when the chain comes back to the solid itself.
    for (int32_t previous = 0, next = 0;; previous = next) {
      if (lecchn(KROLegacyChainMembers, element, previous, next) || next == element || next == 0) break;
      parts.push_back(next);
    }
  }
  double volume = 0, centre[3] = {0, 0, 0};
  for (int32_t part : parts) {
    double v = 0, c[3];
    int32_t error = 0;
    if (int32_t code = ansvo(m, part, v, c, error)) return code;
    volume += v;
    // Weighted by volume and divided by the total below: volumes 2 at x = 0 and 6 at x = 4 sum to
    // 24, and 24 / 8 gives x = 3.
    for (int k = 0; k < 3; ++k) centre[k] += v * c[k];
  }
  if (volume != 0)
    for (double& c : centre) c /= volume;
  // This also takes in a solid whose chain gave no member.
  if (parts.empty()) {
    // Any other element: its mass analysis.
    int32_t analysis = 0, error = 0;
    if (int32_t code = gsdifv(m, element, 1.0, analysis, error)) return code;
    if (int32_t code = girana(analysis, volume, centre, error)) return code;
  }
  std::unique_ptr<KRODynMassProperties3D> newer(KRODynCreateMassProperties3D(body));
  if (!newer) return KROLegacyErrArgument;
  const double v = newer->GetVolume();
  const KROMathPoint g = newer->GetCenterOfGravity();
  double pointTolerance = 0, t2 = 0, t3 = 0, t4 = 0, t5 = 0;
  int32_t error = 0;
  if (int32_t code = girtol(m, pointTolerance, t2, t3, t4, t5, error)) return code;
  // The bound follows the model's own tolerance: a point tolerance of 0.001 allows centres up to 1
  // apart.
  const double distance = g.DistanceTo(KROMathPoint(centre[0], centre[1], centre[2]));
  if (distance > kCentreTolerances * pointTolerance)
    trace.TraPrint(1, "\n Too large distance between gravitycenters : %f", static_cast<double>(static_cast<float>(distance)));
  // A newer volume of 0 cannot be divided by, so the ratio is taken as 0 and nothing is reported.
  const double ratio = v != 0 ? std::fabs(volume - v) / std::fabs(v) : 0;
  if (ratio > kVolumeRatio)
    trace.TraPrint(1, "\n Too large ratio between volumes : %f", static_cast<double>(static_cast<float>(ratio)));
  return 0;
}

// A diagnostic that does no model work unless its trace is active. Gaps, merges and a bad status
// are printed, not returned: a nonzero result means only that the element was not found or a query
// failed.
int CheckZimTopology(int model, int element) {
  KROTrace trace("TestTopology", "Check the topology validity", KROTraModeLine, "STDOUT", 1024);
  if (!trace.IsActive()) return 0;
  NOVRAModel* m = NOVRAModel::FromNumber(model);
  NOVRAEntity* entity = m ? m->EntityFromJele(element) : nullptr;
  if (!entity) return KROLegacyErrNoElement;
  entity->MakeCurrent();
  int32_t type = 0, subtype = 0;
  if (int32_t code = lectyp(element, type, subtype)) return code;
  // Planes are left out of the check and count as passed.
  if (type == KROLegacyPlane) return 0;
  int32_t gaps[5], merges[5], status = 0, error = 0;
  if (int32_t code = valvom(m, element, 1, gaps, merges, status, error)) return code;
  static const char* const kGaps[5] = {
      "\n Gaps < ZimPointTolerance : ", "\n ZimPointTolerance < Gaps < 3*ZimPointTolerance",
      "\n 3*ZimPointTolerance < Gaps < 10*ZimPointTolerance", "\n 10*ZimPointTolerance < Gaps < ZimCurveTolerance",
      "\n Gaps > ZimCurveTolerance"};
  static const char* const kMerges[5] = {
      "\n Merges < ZimPointTolerance : ", "\n ZimPointTolerance < Merges < 3*ZimPointTolerance",
      "\n 3*ZimPointTolerance < Merges < 10*ZimPointTolerance",
      "\n 10*ZimPointTolerance < Merges < ZimCurveTolerance", "\n Merges > ZimCurveTolerance"};
  static const char* const kStatus[4] = {"", "\n ZimInvalidVolume", "\n ZimInvalidFaceDetectedInVolume",
                                         "\n ZimInvalidTopology"};
  // Empty classes print nothing. The last class, beyond the curve tolerance, is printed at level 2
  // and the others at level 3.
  for (int k = 0; k < 5; ++k)
    if (gaps[k]) trace.TraPrint(k == 4 ? 2 : 3, "%s %d", kGaps[k], gaps[k]);
  for (int k = 0; k < 5; ++k)
    if (merges[k]) trace.TraPrint(k == 4 ? 2 : 3, "%s %d", kMerges[k], merges[k]);
  // The test keeps the index inside the four-entry table; 0 and values outside 1 to 3 print
  // nothing.
  if (status > 0 && status < 4) trace.TraPrint(2, "%s", kStatus[status]);
  return 0;
}
