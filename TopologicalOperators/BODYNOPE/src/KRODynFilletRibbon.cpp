// Input records of the fillet and chamfer operators.
#include "KRODynFilletRibbon.h"

namespace {
// Duplicates an optional value on the heap. Null stays null, so "not given" remains distinct from
// a value of 0.0. The caller owns the copy.
double* CopyOf(const double* value) { return value ? new double(*value) : nullptr; }
}  // namespace

// ---------------------------------------------------------------- radius

KRODynFilletRadius::KRODynFilletRadius(double radius, KROCell* location, const double* ratio,
                                       const double* direction)
    : _radius(radius), _location(location), _ratio(CopyOf(ratio)), _direction(CopyOf(direction)) {}

// The ratio and direction get their own copies because the destructor deletes them; the location
// cell is only referred to, and both records point to the same one.
KRODynFilletRadius::KRODynFilletRadius(const KRODynFilletRadius& other)
    : _radius(other._radius),
      _location(other._location),
      _ratio(CopyOf(other._ratio)),
      _direction(CopyOf(other._direction)) {}

KRODynFilletRadius& KRODynFilletRadius::operator=(const KRODynFilletRadius& other) {
  if (this != &other) {
    // Both copies are made before either old value is deleted, so this record never points to
    // freed values if an allocation fails. The self-assignment test spares needless copying.
    double* ratio = CopyOf(other._ratio);
    double* direction = CopyOf(other._direction);
    delete _ratio;
    delete _direction;
    _ratio = ratio;
    _direction = direction;
    _radius = other._radius;
    _location = other._location;
  }
  return *this;
}

// Only the two optional values belong to the record. The location cell is left alone, since it was
// passed in by the caller and may be shared with copies of the record.
KRODynFilletRadius::~KRODynFilletRadius() {
  delete _ratio;
  delete _direction;
  _ratio = nullptr;
  _direction = nullptr;
  _location = nullptr;
}

// ---------------------------------------------------------------- common options

KRODynFilletRibbon::KRODynFilletRibbon() = default;
KRODynFilletRibbon::~KRODynFilletRibbon() = default;

// Besides storing the mode, this sets _skinMode to 1, even when the mode passed is the default
// one. Calling the setter is therefore not the same as leaving the option untouched.
void KRODynFilletRibbon::SetRelimitationMode(KRODynRelimitationMode mode) {
  _relimitation = mode;
  _skinMode = 1;
}

// Sets _skinMode as SetRelimitationMode does; either call is enough, and their order does not
// matter.
void KRODynFilletRibbon::SetMaxOption(KRODynMaxRelimitationOption option) {
  _maxOption = option;
  _skinMode = 1;
}

// ---------------------------------------------------------------- edge fillet

KRODynEdgeFilletRibbon::KRODynEdgeFilletRibbon() = default;

// _variable follows from the number of radii alone: none or one gives 0, two or more give 1. Two
// radii of 5.0 thus still count as variable, because the values are not compared.
KRODynEdgeFilletRibbon::KRODynEdgeFilletRibbon(const KROListPtrKROEdge& edges,
                                               const KROListPtrKRODynFilletRadius& radii,
                                               KROBody::KROPropagationTypePr3 propagation,
                                               const KROListPtrKROEdge& specialEdges, KRODynEdgeCrossing behaviour)
    : _edges(edges),
      _radii(radii),
      _behaviour(behaviour),
      _variable(radii.Size() >= 2 ? 1 : 0),
      _propagation(propagation) {
  SetSpecialEdges(specialEdges);
}

KRODynEdgeFilletRibbon::~KRODynEdgeFilletRibbon() = default;

// ---------------------------------------------------------------- face-face fillet

KRODynFaceFaceFilletRibbon::KRODynFaceFaceFilletRibbon(const KROListPtrKROFace& firstFaces,
                                                       const KROListPtrKROFace& secondFaces,
                                                       const KROListPtrKRODynFilletRadius& radii,
                                                       KRODynEdgeCrossing behaviour,
                                                       const KROListPtrKROEdge& specialEdges)
    : _right(firstFaces), _left(secondFaces), _radii(radii), _behaviour(behaviour) {
  // The first faces are kept as the right side and the second as the left; the constructor with
  // bodies uses the same order.
  SetSpecialEdges(specialEdges);
}

// Each side comes with its body, domain and orientation besides its faces. This form takes no
// crossing behaviour or special edges: the behaviour is fixed to KRODynRolling.
KRODynFaceFaceFilletRibbon::KRODynFaceFaceFilletRibbon(KROBody* firstBody, KRODomain* firstDomain,
                                                       int16_t firstOrientation, const KROListPtrKROFace& firstFaces,
                                                       KROBody* secondBody, KRODomain* secondDomain,
                                                       int16_t secondOrientation,
                                                       const KROListPtrKROFace& secondFaces,
                                                       const KROListPtrKRODynFilletRadius& radii)
    : _right(firstFaces),
      _left(secondFaces),
      _rightBody(firstBody),
      _leftBody(secondBody),
      _rightDomain(firstDomain),
      _leftDomain(secondDomain),
      _rightOrientation(firstOrientation),
      _leftOrientation(secondOrientation),
      _radii(radii),
      _behaviour(KRODynRolling) {}

KRODynFaceFaceFilletRibbon::~KRODynFaceFaceFilletRibbon() = default;

// ---------------------------------------------------------------- remove-face fillet

KRODynRemoveFaceFilletRibbon::KRODynRemoveFaceFilletRibbon(const KROListPtrKROFace& rightFaces,
                                                           const KROListPtrKROFace& leftFaces,
                                                           const KROListPtrKROFace& removeFaces) {
  // The index gives the role: 0 right, 1 left, 2 the faces to remove. The bodies, domains and
  // orientations use the same indices, so an entry must keep its place in all four arrays.
  _faces[0] = rightFaces;
  _faces[1] = leftFaces;
  _faces[2] = removeFaces;
}

// Delegates the face lists to the shorter constructor, then fills the other arrays, so the face
// order is set in one place.
KRODynRemoveFaceFilletRibbon::KRODynRemoveFaceFilletRibbon(
    KROBody* rightBody, KRODomain* rightDomain, int16_t rightOrientation, const KROListPtrKROFace& rightFaces,
    KROBody* leftBody, KRODomain* leftDomain, int16_t leftOrientation, const KROListPtrKROFace& leftFaces,
    KROBody* removeBody, KRODomain* removeDomain, int16_t removeOrientation, const KROListPtrKROFace& removeFaces)
    : KRODynRemoveFaceFilletRibbon(rightFaces, leftFaces, removeFaces) {
  _bodies[0] = rightBody;
  _bodies[1] = leftBody;
  _bodies[2] = removeBody;
  _domains[0] = rightDomain;
  _domains[1] = leftDomain;
  _domains[2] = removeDomain;
  _orientations[0] = rightOrientation;
  _orientations[1] = leftOrientation;
  _orientations[2] = removeOrientation;
}

KRODynRemoveFaceFilletRibbon::~KRODynRemoveFaceFilletRibbon() = default;

// ---------------------------------------------------------------- chamfer

KRODynChamferRibbon::KRODynChamferRibbon() = default;

// The type tells how to read the two values, which are stored as given: the first in _left, the
// second in _right. With KRODynd1a2, 2.0 and 0.5 mean a distance of 2.0 in _left and an angle of
// 0.5 in _right.
KRODynChamferRibbon::KRODynChamferRibbon(const KROListPtrKROEdge& edges, const KROListPtrKROFace& supportFaces,
                                         KRODynTypeChamfer type, double firstValue, double secondValue,
                                         KROBody::KROPropagationTypePr3 propagation)
    : _edges(edges),
      _faces(supportFaces),
      _left(firstValue),
      _right(secondValue),
      _type(type),
      _propagation(propagation) {}

KRODynChamferRibbon::~KRODynChamferRibbon() = default;
