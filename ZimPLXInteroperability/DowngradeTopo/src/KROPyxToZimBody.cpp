// Bodies written as one older solid or as their domains' elements, lumps
// as older volumes.
#include <memory>
#include <vector>

#include "KROBody.h"
#include "KROBoundaryIterator.h"
#include "KRODomain.h"
#include "KRODowngradeErrors.h"
#include "KROFace.h"
#include "KRODowngradeRoutines.h"
#include "KROLegacyCreate.h"
#include "KROLegacyRoutines.h"
#include "KROLegacySolidBuild.h"
#include "KROLegacyTypes.h"
#include "KROLump.h"
#include "KROPyxToZimBind.h"
#include "KROPyxToZimRaise.h"
#include "KROPyxToZimTopology.h"
#include "KROShell.h"
#include "KROWire.h"
#include "KROZimBodyBuild.h"
#include "NOVRAModel.h"

namespace {

// An older skin of count faces with their sides (+1 where the skin's side
// is the face's surface normal): the older routine orients the faces from
// the first one's side; where it cannot (faces joined only across edges
// of more than two faces), the sides given are kept.
int32_t SkinOf(NOVRAModel* m, int32_t count, const int32_t* faces, const int32_t* sides, int32_t& skin,
               int32_t& error) {
  const int32_t mode = sides[0] == -1 ? 2 : 1;
  const int32_t code = gcwski(m, count, faces, nullptr, mode, skin, error);
  if (code != KROLegacyErrArgument) return code;
  return KROLegacyMakeSkin(m, count, faces, sides, skin, error);
}

}  // namespace

PyxToZimLump::PyxToZimLump(KROGeoFactory* factory, KROLump* lump, KROGeoFactory* zimFactory, int key, int buildMode,
                           KROListPtrPyxToZimAssociation& list)
    : PyxToZimAssociation(factory, lump, zimFactory, key, buildMode, list) {}

PyxToZimLump::~PyxToZimLump() = default;

void PyxToZimLump::CollectSubObjects() {
  auto* lump = static_cast<KROLump*>(_object);
  std::vector<int> shellOrientations;
  for (int32_t v = 1; v <= lump->GetNbCellUses(); ++v) {
    KROCell* volume = lump->GetCell(v);
    if (!volume) continue;
    _shellsPerVolume.push_back(0);
    std::unique_ptr<KROBoundaryIterator> it(volume->CreateBoundaryIterator());
    int16_t orientation = 0, fresh = 0;
    while (KROCell* cell = it->Next(&orientation, nullptr, &fresh)) {
      auto* face = dynamic_cast<KROFace*>(cell);
      if (orientation == 0 || !face || cell->GetDimension() != 2)
        PyxToZimRaiseInternal(PyxToZimMixedTopology, __FILE__, __LINE__);
      if (fresh || _shellsPerVolume.back() == 0) {
        _facesPerShell.push_back(1);
        ++_shellsPerVolume.back();
      } else {
        ++_facesPerShell.back();
      }
      // The older sense: -1 where the surface's normal points out of the
      // matter. A face's side in a volume is -1 where its own normal (its
      // surface's times its geometry orientation) points out.
      _orientations.push_back(orientation * face->GetGeometryOrientation());
      shellOrientations.push_back(orientation);
      _subObjects.Append(face);
    }
  }
  if (_subObjects.Size() == 0) PyxToZimRaiseInternal(PyxToZimMissingGeometry, __FILE__, __LINE__);
  CreateSubConverters();
  for (int i = 1; i <= _subObjects.Size(); ++i) {
    auto* face = dynamic_cast<PyxToZimFace*>(FindAssociation(_key, _list, _subObjects[i]));
    if (!face) PyxToZimRaiseInternal(PyxToZimMiscError, __FILE__, __LINE__);
    face->AddDomain(shellOrientations[static_cast<size_t>(i - 1)], lump);
  }
}

void PyxToZimLump::Convert() {
  if (_results.Size() > 0) return;
  ConvertSubObjects();
  const int model = ModelNumber();
  NOVRAModel* m = NOVRAModel::FromNumber(model);
  if (_subObjects.Size() != static_cast<int>(_orientations.size()))
    PyxToZimRaiseInternal(PyxToZimMissingTopology, __FILE__, __LINE__);
  // The faces that gave an older face, shell by shell; a face that gave
  // nothing leaves its shell.
  std::vector<int32_t> faces, senses, counts(_facesPerShell.size(), 0);
  size_t shell = 0;
  int left = _facesPerShell.empty() ? 0 : _facesPerShell[0];
  for (int i = 1; i <= _subObjects.Size(); ++i) {
    while (left == 0 && shell + 1 < _facesPerShell.size()) left = _facesPerShell[++shell];
    --left;
    PyxToZimAssociation* face = FindAssociation(_key, _list, _subObjects[i]);
    if (!face) PyxToZimRaiseInternal(PyxToZimMiscError, __FILE__, __LINE__);
    // A face that gave no older face (its result null) is left out; a
    // face's older element counts even where no newer view binds it. A
    // face split at the seam lines of its surface gives each of its older
    // faces, with its sense.
    for (int number : face->GetZimNumbers()) {
      faces.push_back(number);
      senses.push_back(_orientations[static_cast<size_t>(i - 1)]);
      ++counts[shell];
    }
  }
  if (_warning) {
    // Faces accepted imperfect below: no volume is certain. Each shell's
    // faces become older skins, one per connected set (a face's side in
    // its skin the opposite of its lump sense).
    size_t offset = 0;
    for (int t : counts) {
      if (t == 0) continue;
      std::vector<int32_t> sets;
      int32_t error = 0;
      if (int32_t code = tocxfa(m, 0, 1, t, faces.data() + offset, sets, error))
        PyxToZimRaiseCreation(code, __FILE__, __LINE__);
      for (size_t at = 1, set = 0; set < static_cast<size_t>(sets[0]); ++set) {
        const auto n = static_cast<size_t>(sets[at++]);
        std::vector<int32_t> members, sides;
        for (size_t k = 0; k < n; ++k) {
          const size_t position = offset + static_cast<size_t>(sets[at++]) - 1;
          members.push_back(faces[position]);
          sides.push_back(-senses[position]);
        }
        int32_t skin = 0;
        if (int32_t code = SkinOf(m, static_cast<int32_t>(n), members.data(), sides.data(), skin, error))
          PyxToZimRaiseCreation(code, __FILE__, __LINE__);
        CheckZimTopology(model, skin);
        AddResult(skin, PyxToZimBind(skin, "KROShell", model));
      }
      offset += static_cast<size_t>(t);
    }
    return;
  }
  // One older volume per volume, from its shells that kept faces.
  size_t firstShell = 0, offset = 0;
  for (int g : _shellsPerVolume) {
    std::vector<int32_t> kept;
    size_t total = 0;
    for (size_t s = firstShell; s < firstShell + static_cast<size_t>(g); ++s) {
      if (counts[s] > 0) kept.push_back(counts[s]);
      total += static_cast<size_t>(counts[s]);
    }
    firstShell += static_cast<size_t>(g);
    if (kept.empty()) continue;
    int32_t volume = 0, error = 0, code = 0;
    if (_buildMode)
      code = crevel(m, 0, 1, static_cast<int32_t>(kept.size()), kept.data(), faces.data() + offset,
                    senses.data() + offset, volume, error);
    else {
      // The older routine finds the senses from the faces; a shell it
      // cannot measure (left open by a face that gave nothing) keeps the
      // senses of the newer body.
      code = gcwvol(m, static_cast<int32_t>(kept.size()), kept.data(), faces.data() + offset, volume, error);
      if (code)
        code = KROLegacyMakeVolume(m, static_cast<int32_t>(kept.size()), kept.data(), faces.data() + offset,
                                   senses.data() + offset, volume, error);
    }
    if (code) PyxToZimRaiseCreation(code, __FILE__, __LINE__);
    if (!_buildMode) CheckZimTopology(model, volume);
    offset += total;
    AddResult(volume, PyxToZimBind(volume, "KROLump", model));
  }
}

PyxToZimShell::PyxToZimShell(KROGeoFactory* factory, KROShell* shell, KROGeoFactory* zimFactory, int key,
                             int buildMode, KROListPtrPyxToZimAssociation& list)
    : PyxToZimAssociation(factory, shell, zimFactory, key, buildMode, list) {}

PyxToZimShell::~PyxToZimShell() = default;

void PyxToZimShell::CollectSubObjects() {
  auto* shell = static_cast<KROShell*>(_object);
  std::vector<int> sides;
  for (int32_t i = 1; i <= shell->GetNbCellUses(); ++i) {
    int16_t orientation = 0;
    auto* face = dynamic_cast<KROFace*>(shell->GetCell(i, &orientation));
    if (!face) PyxToZimRaiseInternal(PyxToZimMixedTopology, __FILE__, __LINE__);
    _orientations.push_back(orientation * face->GetGeometryOrientation());
    sides.push_back(orientation);
    _subObjects.Append(face);
  }
  if (_subObjects.Size() == 0) PyxToZimRaiseInternal(PyxToZimMissingGeometry, __FILE__, __LINE__);
  CreateSubConverters();
  for (int i = 1; i <= _subObjects.Size(); ++i) {
    // An unbounded face is translated as its surface.
    if (static_cast<KROFace*>(_subObjects[i])->GetInfinite()) continue;
    auto* face = dynamic_cast<PyxToZimFace*>(FindAssociation(_key, _list, _subObjects[i]));
    if (!face) PyxToZimRaiseInternal(PyxToZimMiscError, __FILE__, __LINE__);
    face->AddDomain(sides[static_cast<size_t>(i - 1)], shell);
  }
}

void PyxToZimShell::Convert() {
  if (_results.Size() > 0) return;
  ConvertSubObjects();
  const int model = ModelNumber();
  if (_subObjects.Size() != static_cast<int>(_orientations.size()))
    PyxToZimRaiseInternal(PyxToZimMissingTopology, __FILE__, __LINE__);
  std::vector<int32_t> faces, senses;
  bool missing = false;
  for (int i = 1; i <= _subObjects.Size(); ++i) {
    PyxToZimAssociation* face = FindAssociation(_key, _list, _subObjects[i]);
    if (!face) PyxToZimRaiseInternal(PyxToZimMiscError, __FILE__, __LINE__);
    // Each older face of a face split at its surface's seam lines.
    if (face->GetZimNumbers().empty()) missing = true;
    for (int number : face->GetZimNumbers()) {
      faces.push_back(number);
      senses.push_back(_orientations[static_cast<size_t>(i - 1)]);
    }
  }
  if (faces.empty()) PyxToZimRaiseInternal(PyxToZimMissingTopology, __FILE__, __LINE__);
  NOVRAModel* m = NOVRAModel::FromNumber(model);
  if (faces.size() == 1 && _subObjects.Size() == 1) {
    // One face that became an older plane (an unbounded face): the plane
    // itself in build mode 0, a skin of it otherwise.
    NOVRAEntity* entity = m ? m->EntityFromJele(faces[0]) : nullptr;
    int32_t type = 0, subtype = 0;
    if (entity) entity->MakeCurrent();
    if (entity && lectyp(faces[0], type, subtype) == 0 && type == KROLegacyPlane) {
      if (!_buildMode) {
        AddResult(faces[0], PyxToZimBind(faces[0], "KROPlane", model));
        return;
      }
      if (int32_t code = modtys(faces[0], 0)) PyxToZimRaiseCreation(code, __FILE__, __LINE__);
      int32_t skin = 0, error = 0;
      if (int32_t code = plnfr2(m, faces[0], senses[0], skin, error)) PyxToZimRaiseCreation(code, __FILE__, __LINE__);
      AddResult(skin, PyxToZimBind(skin, "KROShell", model));
      return;
    }
  }
  if (!missing) {
    // Every face made: one skin of them all, oriented from the first (a
    // refusal raises nothing: the connected sets follow).
    int32_t skin = 0, error = 0;
    if (gcwski(m, static_cast<int32_t>(faces.size()), faces.data(), nullptr, senses[0] == -1 ? 2 : 1, skin,
               error) == 0) {
      AddResult(skin, PyxToZimBind(skin, "KROShell", model));
      return;
    }
  }
  // Some faces gave no older face, or their skin could not be made: one
  // skin per connected set.
  std::vector<int32_t> sets;
  int32_t error = 0;
  if (int32_t code = tocxfa(m, 0, 1, static_cast<int32_t>(faces.size()), faces.data(), sets, error))
    PyxToZimRaiseCreation(code, __FILE__, __LINE__);
  for (size_t at = 1, set = 0; set < static_cast<size_t>(sets[0]); ++set) {
    const auto n = static_cast<size_t>(sets[at++]);
    std::vector<int32_t> members, sides;
    for (size_t k = 0; k < n; ++k) {
      const size_t position = static_cast<size_t>(sets[at++]) - 1;
      members.push_back(faces[position]);
      sides.push_back(senses[position]);
    }
    int32_t skin = 0;
    if (int32_t code = SkinOf(m, static_cast<int32_t>(n), members.data(), sides.data(), skin, error))
      PyxToZimRaiseCreation(code, __FILE__, __LINE__);
    CheckZimTopology(model, skin);
    AddResult(skin, PyxToZimBind(skin, "KROShell", model));
  }
}

PyxToZimBody::PyxToZimBody(KROGeoFactory* factory, KROBody* body, KROGeoFactory* zimFactory, int key, int buildMode,
                           KROListPtrPyxToZimAssociation& list)
    : PyxToZimAssociation(factory, body, zimFactory, key, buildMode, list) {}

PyxToZimBody::~PyxToZimBody() = default;

void PyxToZimBody::CollectSubObjects() {
  auto* body = static_cast<KROBody*>(_object);
  for (int32_t i = 1; i <= body->GetNbDomains(); ++i)
    if (KRODomain* domain = body->GetDomain(i)) _subObjects.Append(domain);
  CreateSubConverters();
}

void PyxToZimBody::Convert() {
  if (_results.Size() > 0) return;
  ConvertSubObjects();
  const int model = ModelNumber();
  if (_buildMode == 0) {
    // The domains' elements, each bound object held once more here.
    for (int i = 1; i <= _subObjects.Size(); ++i) {
      PyxToZimAssociation* domain = FindAssociation(_key, _list, _subObjects[i]);
      if (!domain) PyxToZimRaiseInternal(PyxToZimMiscError, __FILE__, __LINE__);
      _numbers.insert(_numbers.end(), domain->GetZimNumbers().begin(), domain->GetZimNumbers().end());
      KROListPtrKROGeometry made = domain->GetResults();
      for (int k = 1; k <= made.Size(); ++k) {
        if (made[k]) made[k]->AddRef();
        _results.Append(made[k]);
      }
    }
    return;
  }
  std::vector<int> elements;
  bool massCheck = true;  // only when every element is a volume or a solid
  // The wires' edge lists, owned here until the build has read them.
  std::vector<std::unique_ptr<ZimWireEdgeList>> owned;
  KROListPtrZimWireEdgeList wires;
  for (int i = 1; i <= _subObjects.Size(); ++i) {
    PyxToZimAssociation* domain = FindAssociation(_key, _list, _subObjects[i]);
    if (!domain) PyxToZimRaiseInternal(PyxToZimMiscError, __FILE__, __LINE__);
    if (auto* wire = dynamic_cast<PyxToZimWire*>(domain)) {
      owned.emplace_back(wire->TakeEdgeList());
      if (owned.back()) wires.Append(owned.back().get());
      continue;
    }
    for (int element : domain->GetZimNumbers()) {
      elements.push_back(element);
      int32_t type = 0, subtype = 0;
      NOVRAModel* m = NOVRAModel::FromNumber(model);
      NOVRAEntity* entity = m ? m->EntityFromJele(element) : nullptr;
      if (entity) entity->MakeCurrent();
      if (!entity || lectyp(element, type, subtype) || type != KROLegacySolidRoot) massCheck = false;
    }
  }
  ZimBodyBuild build(model);
  build.SetElements(static_cast<int>(elements.size()), elements.data());
  if (wires.Size() > 0) build.SetWireEdges(wires);
  const int solid = build.Build();
  // No solid is a failure, not a body to bind.
  if (!solid) PyxToZimRaiseCreation(0, __FILE__, __LINE__);
  if (massCheck && !elements.empty()) CheckMassProperties(static_cast<KROBody*>(_object), model, solid);
  AddResult(solid, PyxToZimBind(solid, "KROBody", model));
}
