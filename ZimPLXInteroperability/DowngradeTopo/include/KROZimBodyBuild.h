#ifndef KROZimBodyBuild_h
#define KROZimBodyBuild_h
// One older solid assembled from the older elements a newer body's domains
// gave: volumes and solids (type 254), skins (13), isolated points (1),
// or the edge lists of wires.
#include <vector>

#include "KRODowngradeTopoExport.h"
#include "KROListPtr.h"

// The edges of one wire handed to a body build, with their orientations.
class KRO_DOWNGRADETOPO_EXPORT ZimWireEdgeList {
 public:
  ZimWireEdgeList(int count, std::vector<int> edges, std::vector<int> orientations);
  int GetEdgeCount() const { return _count; }
  const std::vector<int>& GetEdges() const { return _edges; }
  const std::vector<int>& GetOrientations() const { return _orientations; }

 private:
  int _count;
  std::vector<int> _edges;
  std::vector<int> _orientations;
};
KRO_DECLARE_LISTPTR(ZimWireEdgeList);

class KRO_DOWNGRADETOPO_EXPORT ZimBodyBuild {
 public:
  explicit ZimBodyBuild(int model);
  // The older elements the domains gave (not owned; read by Build).
  void SetElements(int count, const int* elements);
  // The wires' edge lists, concatenated in list order.
  void SetWireEdges(const KROListPtrZimWireEdgeList& wires);
  // The older solid (stored 254/1) whose chain 122 holds the members, or 0
  // when the older routines refuse it: the volumes and solids given, else
  // one wireframe of the wires' edges (crefr1), else one set of the
  // isolated points (crefr0). Volumes, solids or skins mixed with isolated
  // points raise PyxToZimGeometryInternalError 0x20003; a wireframe or
  // point set refused raises PyxToZimGeometryCreationError 0x20001 with
  // the routine's code as second error number. Skins become one open
  // lump (CreateFr2d) of type modifier 52, the solid's one member.
  int Build();

 private:
  int _model;
  int _count = 0;
  const int* _elements = nullptr;
  std::vector<int> _wireCounts;
  int _edgeTotal = 0;
  std::vector<int> _edges;
  std::vector<int> _orientations;
};

// Type modifier of the open lump CreateFr2d makes.
constexpr int KROZimSkinLumpModifier = 52;

// One open older lump (254/0, crevel2) of the faces of the skins (13/1)
// given, each skin one shell, each face's sense the opposite of its side
// in its skin. The skins are erased once the lump exists; a skin that
// cannot be read or a lump refused raises PyxToZimGeometryCreationError
// 0x20001 with the routine's code as second error number, the skins kept.
KRO_DOWNGRADETOPO_EXPORT int CreateFr2d(int model, int count, const int* skins);

class KROBody;

// While the trace "TestTopology" is active (title "Check the topology
// validity", "STDOUT"), and for an element that is no plane (type 4): the
// older validity check (valvom, option 1) of the element, each class of
// gaps and merges it counted written with its count, and its status when
// not sound ("ZimInvalidVolume", "ZimInvalidFaceDetectedInVolume",
// "ZimInvalidTopology"). Answers 0 or valvom's error.
KRO_DOWNGRADETOPO_EXPORT int CheckZimTopology(int model, int element);

// While the trace "MassProperties" is active (title "Check the
// massproperties validity", "STDOUT"): the older element's volume and
// centre (a solid's by its members' ansvo, volume-weighted; another
// element's by ansvo) against the newer body's (its mass properties), a
// line "Too large distance between gravitycenters : <d>" when the centres
// are more than 1000 older point tolerances apart, "Too large ratio
// between volumes : <r>" when |V - v| / v exceeds 0.04. Nothing is
// computed while the trace is inactive. Answers 0, or the error of the
// older routine that failed.
KRO_DOWNGRADETOPO_EXPORT int CheckMassProperties(KROBody* body, int model, int element);

// A new older solid holding the members (lumps, 254/0) in its chain 122;
// 0 when the older routines refuse it.
KRO_DOWNGRADETOPO_EXPORT int MakeZimSolid(int model, int count, const int* members);

#endif
