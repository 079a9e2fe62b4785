#ifndef KRODynFilletRibbon_h
#define KRODynFilletRibbon_h
#include <cstdint>

#include "KROBody.h"
#include "KROBrepOpsExport.h"
#include "KRODynTypes.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROListPtr.h"

class KROCell;
class KRODomain;
class KROGeoFactory;
class KROMathPoint;
class KROMathVector;
class KROShell;
class KROSurParam;

// Input records of the fillet and chamfer operators. The caller builds a
// record, hands its address to the operator and keeps it alive until the
// operator has run. Records refer to the caller's cells and bodies and never
// delete them; lists of records never delete the records.

// One radius of a fillet ribbon: the value, the cell where it applies (not
// owned), and optionally a ratio and a direction value, which the record
// copies and owns.
class KRO_BREPOPS_EXPORT KRODynFilletRadius {
 public:
  KRODynFilletRadius(double radius, KROCell* location, const double* ratio, const double* direction);
  ~KRODynFilletRadius();
  // Copies own copies of the ratio and the direction value.
  KRODynFilletRadius(const KRODynFilletRadius& other);
  KRODynFilletRadius& operator=(const KRODynFilletRadius& other);

  double GetRadius() const { return _radius; }
  KROCell* GetLocation() const { return _location; }
  int16_t TestRatio() const { return _ratio ? 1 : 0; }
  unsigned char HasRatio() const { return _ratio ? 1 : 0; }
  double GetRatio() const { return _ratio ? *_ratio : 0.0; }  // 0.0 without ratio
  int16_t TestDirection() const { return _direction ? 1 : 0; }
  unsigned char HasDirection() const { return _direction ? 1 : 0; }
  double GetDirection() const { return _direction ? *_direction : 0.0; }

 private:
  double _radius;
  KROCell* _location;
  double* _ratio;
  double* _direction;
};
KRO_DECLARE_LISTPTR(KRODynFilletRadius);

// Function that builds an ending shell of a fillet (point, two vectors, a
// flag, two bodies; answers a shell, a face, a parameter and a vector).
typedef void (*KROCreateEndingShellFct)(KROMathPoint& point, KROMathVector& v1, KROMathVector& v2,
                                        unsigned char flag, KROBody* body1, KROBody* body2, KROShell*& shell,
                                        KROFace*& face, KROSurParam& param, KROMathVector& normal);
// Function that refills a fillet reconfiguration.
typedef int32_t (*KROFilletReconfigFillFct)(KROGeoFactory* factory, KROBody* body, int32_t count, KROEdge** edges,
                                            KROFace** faces, KROFace*& result);

// Options common to every fillet and chamfer ribbon.
class KRO_BREPOPS_EXPORT KRODynFilletRibbon {
 public:
  KRODynFilletRibbon();
  virtual ~KRODynFilletRibbon();
  KRODynFilletRibbon(const KRODynFilletRibbon&) = default;
  KRODynFilletRibbon& operator=(const KRODynFilletRibbon&) = default;

  KRODynSegmentationMode GetSegmentationMode() const { return _segmentation; }
  KRODynRelimitationMode GetRelimitationMode() const { return _relimitation; }
  KRODynMaxRelimitationOption GetMaxOption() const { return _maxOption; }
  KRODynSewingOption GetSewingOption() const { return _sewing; }
  KRODynEdgeReporting GetEdgeReportingOption() const { return _edgeReporting; }
  KROCreateEndingShellFct GetKROCreateEndingShell() const { return _endingShell; }
  KROFilletReconfigFillFct GetFilletReconfigFillFunction() const { return _refill; }
  const KROListPtrKROEdge& GetSpecialEdges() const { return _specialEdges; }

  void SetSegmentationMode(KRODynSegmentationMode mode) { _segmentation = mode; }
  void SetSewingOption(KRODynSewingOption option) { _sewing = option; }
  void SetEdgeReportingOption(KRODynEdgeReporting option) { _edgeReporting = option; }
  void SetKROCreateEndingShell(KROCreateEndingShellFct function) { _endingShell = function; }
  void SetReconfigFillFunction(KROFilletReconfigFillFct function) { _refill = function; }
  // These two also switch the skin mode on.
  void SetRelimitationMode(KRODynRelimitationMode mode);
  void SetMaxOption(KRODynMaxRelimitationOption option);

  // Skin mode: 1 once a relimitation option was set.
  unsigned char GetSkinMode() const { return _skinMode; }

 protected:
  void SetSkinMode(unsigned char mode) { _skinMode = mode; }
  void SetSpecialEdges(const KROListPtrKROEdge& edges) { _specialEdges = edges; }

 private:
  unsigned char _skinMode = 0;
  KRODynSegmentationMode _segmentation = KRODynSegmentationDefault;
  KRODynRelimitationMode _relimitation = KRODynRelimitationDefault;
  KRODynMaxRelimitationOption _maxOption = KRODynMaxRelimitationDefault;
  KRODynSewingOption _sewing = KRODynSewingDefault;
  KRODynEdgeReporting _edgeReporting = KRODynEdgeReportingDefault;
  KROCreateEndingShellFct _endingShell = nullptr;
  KROFilletReconfigFillFct _refill = nullptr;
  KROListPtrKROEdge _specialEdges;
};
KRO_DECLARE_LISTPTR(KRODynFilletRibbon);

// Fillet along edges.
class KRO_BREPOPS_EXPORT KRODynEdgeFilletRibbon : public KRODynFilletRibbon {
 public:
  // Empty lists, rolling behaviour, not variable, no propagation.
  KRODynEdgeFilletRibbon();
  // Variable when two radii or more are given.
  KRODynEdgeFilletRibbon(const KROListPtrKROEdge& edges, const KROListPtrKRODynFilletRadius& radii,
                         KROBody::KROPropagationTypePr3 propagation, const KROListPtrKROEdge& specialEdges,
                         KRODynEdgeCrossing behaviour);
  ~KRODynEdgeFilletRibbon() override;

  const KROListPtrKROEdge& GetSupport() const { return _edges; }
  const KROListPtrKRODynFilletRadius& GetRadii() const { return _radii; }
  KRODynEdgeCrossing GetDefaultBehaviour() const { return _behaviour; }
  unsigned char IsVariable() const { return _variable; }
  void SetVariable() { _variable = 1; }
  KROBody::KROPropagationTypePr3 GetPropagationType() const { return _propagation; }

 private:
  KROListPtrKROEdge _edges;
  KROListPtrKRODynFilletRadius _radii;
  KRODynEdgeCrossing _behaviour = KRODynRolling;
  unsigned char _variable = 0;
  KROBody::KROPropagationTypePr3 _propagation = KROBody::KROPropagationNone;
};

// Fillet between two sets of faces (right and left supports).
class KRO_BREPOPS_EXPORT KRODynFaceFaceFilletRibbon : public KRODynFilletRibbon {
 public:
  // Right support := first faces, left := second; no bodies nor domains,
  // orientations 2.
  KRODynFaceFaceFilletRibbon(const KROListPtrKROFace& firstFaces, const KROListPtrKROFace& secondFaces,
                             const KROListPtrKRODynFilletRadius& radii, KRODynEdgeCrossing behaviour,
                             const KROListPtrKROEdge& specialEdges);
  // Right support := the first group, left := the second; rolling behaviour.
  KRODynFaceFaceFilletRibbon(KROBody* firstBody, KRODomain* firstDomain, int16_t firstOrientation,
                             const KROListPtrKROFace& firstFaces, KROBody* secondBody, KRODomain* secondDomain,
                             int16_t secondOrientation, const KROListPtrKROFace& secondFaces,
                             const KROListPtrKRODynFilletRadius& radii);
  ~KRODynFaceFaceFilletRibbon() override;

  const KROListPtrKROFace& GetRightSupport() const { return _right; }
  const KROListPtrKROFace& GetLeftSupport() const { return _left; }
  const KROListPtrKRODynFilletRadius& GetRadii() const { return _radii; }
  KRODynEdgeCrossing GetDefaultBehaviour() const { return _behaviour; }
  KROBody* GetRightBody() const { return _rightBody; }
  KROBody* GetLeftBody() const { return _leftBody; }
  KRODomain* GetRightDomain() const { return _rightDomain; }
  KRODomain* GetLeftDomain() const { return _leftDomain; }
  int16_t GetRightOrientation() const { return _rightOrientation; }
  int16_t GetLeftOrientation() const { return _leftOrientation; }

 private:
  KROListPtrKROFace _right, _left;
  KROBody* _rightBody = nullptr;
  KROBody* _leftBody = nullptr;
  KRODomain* _rightDomain = nullptr;
  KRODomain* _leftDomain = nullptr;
  int16_t _rightOrientation = 2;
  int16_t _leftOrientation = 2;
  KROListPtrKRODynFilletRadius _radii;
  KRODynEdgeCrossing _behaviour = KRODynRolling;
};

// Fillet that replaces a set of faces (right, left and removed supports).
class KRO_BREPOPS_EXPORT KRODynRemoveFaceFilletRibbon : public KRODynFilletRibbon {
 public:
  // Supports in the order right, left, removed; no bodies nor domains,
  // orientations 2.
  KRODynRemoveFaceFilletRibbon(const KROListPtrKROFace& rightFaces, const KROListPtrKROFace& leftFaces,
                               const KROListPtrKROFace& removeFaces);
  KRODynRemoveFaceFilletRibbon(KROBody* rightBody, KRODomain* rightDomain, int16_t rightOrientation,
                               const KROListPtrKROFace& rightFaces, KROBody* leftBody, KRODomain* leftDomain,
                               int16_t leftOrientation, const KROListPtrKROFace& leftFaces, KROBody* removeBody,
                               KRODomain* removeDomain, int16_t removeOrientation,
                               const KROListPtrKROFace& removeFaces);
  ~KRODynRemoveFaceFilletRibbon() override;

  const KROListPtrKROFace& GetRightSupport() const { return _faces[0]; }
  const KROListPtrKROFace& GetLeftSupport() const { return _faces[1]; }
  const KROListPtrKROFace& GetRemoveSupport() const { return _faces[2]; }
  KROBody* GetRightBody() const { return _bodies[0]; }
  KROBody* GetLeftBody() const { return _bodies[1]; }
  KROBody* GetRemoveBody() const { return _bodies[2]; }
  KRODomain* GetRightDomain() const { return _domains[0]; }
  KRODomain* GetLeftDomain() const { return _domains[1]; }
  KRODomain* GetRemoveDomain() const { return _domains[2]; }
  int16_t GetRightOrientation() const { return _orientations[0]; }
  int16_t GetLeftOrientation() const { return _orientations[1]; }
  int16_t GetRemoveOrientation() const { return _orientations[2]; }
  // Always empty: nothing fills it.
  const KROListPtrKRODynFilletRadius& GetRadii() const { return _radii; }

 private:
  KROListPtrKROFace _faces[3];
  KROBody* _bodies[3] = {nullptr, nullptr, nullptr};
  KRODomain* _domains[3] = {nullptr, nullptr, nullptr};
  int16_t _orientations[3] = {2, 2, 2};
  KROListPtrKRODynFilletRadius _radii;
};

// Chamfer along edges.
class KRO_BREPOPS_EXPORT KRODynChamferRibbon : public KRODynFilletRibbon {
 public:
  // Empty lists, values 0, type d1d2, no propagation.
  KRODynChamferRibbon();
  // The first value is the left one, the second the right one.
  KRODynChamferRibbon(const KROListPtrKROEdge& edges, const KROListPtrKROFace& supportFaces,
                      KRODynTypeChamfer type, double firstValue, double secondValue,
                      KROBody::KROPropagationTypePr3 propagation);
  ~KRODynChamferRibbon() override;

  const KROListPtrKROEdge& GetEdge() const { return _edges; }
  const KROListPtrKROFace& GetSupport() const { return _faces; }
  double GetLeftValue() const { return _left; }
  double GetRightValue() const { return _right; }
  KRODynTypeChamfer GetTypeChamfer() const { return _type; }
  KROBody::KROPropagationTypePr3 GetPropagationType() const { return _propagation; }

 private:
  KROListPtrKROEdge _edges;
  KROListPtrKROFace _faces;
  double _left = 0.0;
  double _right = 0.0;
  KRODynTypeChamfer _type = KRODynd1d2;
  KROBody::KROPropagationTypePr3 _propagation = KROBody::KROPropagationNone;
};
KRO_DECLARE_LISTPTR(KRODynChamferRibbon);

#endif
