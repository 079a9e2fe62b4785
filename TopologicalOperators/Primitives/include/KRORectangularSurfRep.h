#ifndef KRORectangularSurfRep_h
#define KRORectangularSurfRep_h
#include <cstdint>

#include "KROBrepOpsExport.h"
#include "KROEdge.h"
#include "KROGeometry.h"
#include "KROListPtr.h"
#include "KROPLXJournal.h"
#include "KRORawColl.h"

class KROBody;
class KROFace;
class KROGeoFactory;
class KROPLXJournalList;
class KROSurface;
class KROSurParam;
class KROVertex;

// One side of a four-sided face: its edges in boundary order with their
// orientations in the loop (1 along the edge, any other value against it),
// the objects it was built from and the number of its journal reports (0:
// none). Inconsistencies raise KROTopOpIntError "TopOpIntBadTopology" (15).
class KRO_BREPOPS_EXPORT KRORectangularSideData {
 public:
  KRORectangularSideData() = default;
  virtual ~KRORectangularSideData();
  KRORectangularSideData(const KRORectangularSideData&) = default;
  KRORectangularSideData& operator=(const KRORectangularSideData&) = default;

  // Appends the edge, its orientation and the objects; a non-zero number
  // that differs from a new one raises.
  void AddData(KROEdge* edge, int orientation, const KROListPtrKROGeometry& objects, int16_t number);
  void SetData(const KROListPtrKROEdge& edges, const KRORawCollint& orientations, const KROListPtrKROGeometry& objects,
               int16_t number);
  void Clear();
  void GetData(int index, KROEdge*& edge, int& orientation) const;  // from 0
  int GetNbElements() const;
  // Raises when the edge and orientation counts differ.
  void Check() const;
  void GetConstructionObjects(KROListPtrKROGeometry& objects, int16_t& number) const;
  void SetConstructionObjects(const KROListPtrKROGeometry& objects, int16_t number);
  void CleanConstructionObjects();
  void Dump() const;

 private:
  friend class KRORectangularSurfRep;
  KROListPtrKROEdge _edges;
  KRORawCollint _orientations;
  KROListPtrKROGeometry _objects;
  int16_t _number = 0;
};

// A face on a surface bounded by four sides of existing edges (side 0 a
// profile, side 2 its image, sides 1 and 3 the connecting edges), walked in
// the order of sides 0, 3, 2, 1. The caller gives the sides, connects them
// (RunForEdges), builds the face (RunForFace) and may first split the
// representation in two at the middle of side 0.
class KRO_BREPOPS_EXPORT KRORectangularSurfRep {
 public:
  enum KRORectangularSurfSide { KRORectSideProfile = 0, KRORectSideLeft = 1, KRORectSideImage = 2, KRORectSideRight = 3 };

  KRORectangularSurfRep(KROBody* body, KROSurface* surface, KROPLXJournalList* journal);
  virtual ~KRORectangularSurfRep();
  KRORectangularSurfRep(const KRORectangularSurfRep&) = delete;
  KRORectangularSurfRep& operator=(const KRORectangularSurfRep&) = delete;

  void AddSideData(int side, KROEdge* edge, int orientation, const KROListPtrKROGeometry& objects, int16_t number);
  // Puts the side data in place (owned from then on); the data there
  // before is not deleted.
  void SetSideData(int side, KRORectangularSideData* data);
  void GetConstructionObjects(int side, KROListPtrKROGeometry& objects) const;
  void ActivInfoFromSide(int index);
  void SetExtruderMode() { _extruder = true; }

  // Creates or reuses the vertices where consecutive edges meet and gives
  // every vertex its points on the edge curves.
  void RunForEdges();
  // Builds the face with one loop and reports it.
  void RunForFace();
  void FillInJournalForFace();
  void FillInJournalForEdges();
  void GetResult(KROFace*& face) const { face = _face; }

  int CalcSplitLocation() const;
  void SplitInTwoAt(int count, KRORectangularSurfRep*& created);
  void SplitInTwo(KRORectangularSurfRep*& created) { SplitInTwoAt(CalcSplitLocation(), created); }
  void ComputeSurParamForSplitCurve(KROEdge* edge, int orientation, KROSurParam& param, KROVertex*& vertex) const;
  // Raises when a side at storage index 0, 1 or 2 holds no element.
  void Check() const;

 private:
  static int ConvertLocationToShort(int side);
  KRORectangularSideData* GetSideData(int index) const;
  void Dump() const;

  KROBody* _body;
  KROGeoFactory* _factory;
  KROSurface* _surface;
  KRORectangularSideData* _sides[4] = {};
  bool _info[4] = {true, false, false, false};
  KROPLXJournalList* _journal;
  KROFace* _face = nullptr;
  bool _extruder = false;
};

#endif
