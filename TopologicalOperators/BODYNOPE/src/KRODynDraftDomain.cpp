// Input records of the draft operator.
#include "KRODynDraftDomain.h"

// ---------------------------------------------------------------- angle

KRODynDraftAngle::KRODynDraftAngle(const KROListPtrKROFace& faces, const double& angle)
    : _hasAngle(1), _angle(angle), _faces(faces) {}

// _hasAngle at 0 marks that no angle was given; the stored 0.0 is only a filler, not an angle of
// zero.
KRODynDraftAngle::KRODynDraftAngle(const KROListPtrKROFace& faces) : _hasAngle(0), _angle(0.0), _faces(faces) {}

KRODynDraftAngle::~KRODynDraftAngle() { _faces.RemoveAll(); }

// ---------------------------------------------------------------- ribbon

KRODynDraftRibbon::KRODynDraftRibbon(const KROListPtrKRODynDraftAngle& angles) : _angles(angles) {}

KRODynDraftRibbon::~KRODynDraftRibbon() { _angles.RemoveAll(); }

// Entries that are null or carry no angle are skipped, and the others must be exactly equal,
// without tolerance. Angles 0.1, none, 0.1 answer 1; 0.1 and 0.2 answer 0; a ribbon with no angle
// at all also answers 0.
int KRODynDraftRibbon::TestConstantAngle() const {
  bool found = false;
  double value = 0.0;
  for (int i = 1; i <= _angles.Size(); ++i) {
    const KRODynDraftAngle* a = _angles[i];
    if (!a || !a->TestAngle()) continue;
    if (!found) {
      found = true;
      value = a->GetAngle();
    } else if (a->GetAngle() != value) {
      return 0;
    }
  }
  return found ? 1 : 0;
}

// Also answers 0.0 when the angles differ or none is given, so call TestConstantAngle to tell this
// from a constant angle of zero.
double KRODynDraftRibbon::GetConstantAngle() const {
  if (!TestConstantAngle()) return 0.0;
  for (int i = 1; i <= _angles.Size(); ++i)
    if (_angles[i] && _angles[i]->TestAngle()) return _angles[i]->GetAngle();
  return 0.0;
}

// Makes a new list on each call, which the caller must delete. A face shared by several angles
// appears once, at its first position: {A, B} and {B, C} give A, B, C.
KROListPtrKROFace* KRODynDraftRibbon::GetListOfFaces() const {
  KROListPtrKROFace* faces = new KROListPtrKROFace;
  for (int i = 1; i <= _angles.Size(); ++i) {
    if (!_angles[i]) continue;
    const KROListPtrKROFace& f = _angles[i]->GetFaces();
    for (int k = 1; k <= f.Size(); ++k)
      if (!faces->Locate(f[k])) faces->Append(f[k]);
  }
  return faces;
}

// ---------------------------------------------------------------- domain

KRODynDraftDomain::KRODynDraftDomain(const KROMathDirection& pullingDirection,
                                     const KROListPtrKRODynDraftRibbon& ribbons, KRODynDraftDomainType type,
                                     const KROGeometry* neutral)
    : _pulling(pullingDirection), _ribbons(ribbons), _type(type), _neutral(neutral) {}

// The keep-edge list is duplicated because each domain deletes its own; the neutral pointers are
// shared.
KRODynDraftDomain::KRODynDraftDomain(const KRODynDraftDomain& other)
    : _pulling(other._pulling),
      _ribbons(other._ribbons),
      _type(other._type),
      _neutral(other._neutral),
      _neutralSurface(other._neutralSurface),
      _neutralShell(other._neutralShell),
      _neutralBody(other._neutralBody),
      _keepEdges(other._keepEdges ? new KROListPtrKROEdge(*other._keepEdges) : nullptr) {}

KRODynDraftDomain& KRODynDraftDomain::operator=(const KRODynDraftDomain& other) {
  if (this != &other) {
    // The new list is made before the old one is deleted, so a failed allocation leaves this
    // domain unchanged.
    KROListPtrKROEdge* keep = other._keepEdges ? new KROListPtrKROEdge(*other._keepEdges) : nullptr;
    delete _keepEdges;
    _keepEdges = keep;
    _pulling = other._pulling;
    _ribbons = other._ribbons;
    _type = other._type;
    _neutral = other._neutral;
    _neutralSurface = other._neutralSurface;
    _neutralShell = other._neutralShell;
    _neutralBody = other._neutralBody;
  }
  return *this;
}

KRODynDraftDomain::~KRODynDraftDomain() {
  delete _keepEdges;
  _keepEdges = nullptr;
  _ribbons.RemoveAll();
  _neutral = nullptr;
  _neutralSurface = nullptr;
  _neutralShell = nullptr;
  _neutralBody = nullptr;
}

// The list exists only after the first call; later calls add to it. The caller's list is copied
// from, not kept.
void KRODynDraftDomain::AddKeepEdges(KROListPtrKROEdge& edges) {
  if (!_keepEdges) _keepEdges = new KROListPtrKROEdge;
  _keepEdges->Append(edges);
}
