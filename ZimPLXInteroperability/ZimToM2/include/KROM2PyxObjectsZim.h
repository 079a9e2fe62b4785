#ifndef KROM2PyxObjectsZim_h
#define KROM2PyxObjectsZim_h
// The intermediate objects built from older elements. Each reads, while it
// is constructed, the older topology of its element and builds the objects
// below it: a volume its shells, a shell its faces, a face its surface and
// loops, a loop its edges, an edge its pcurves, a composite curve its
// curves. Faces, surfaces and edges shared by several owners are built
// once and found again by id through the engine. Every object is kept by
// the engine (KROM2PyxEngineZim::Adopt) and deleted with it.
//
// Ids: the element number for curves, composite curves, faces, surfaces,
// shells and volumes; the edge key for edges (the edge record the element
// refers to: every use of one edge shares it); 0 for pcurves and loops.
//
// The geometry kinds answer MakeC2 by translating their element with the
// engine's geometry front; a pcurve's result is also checked against the
// older edge (its ends, orientation and length), the check's lines written
// on the migration trace when it is on.
#include <cstdint>
#include <vector>

#include "KROMMMObject.h"
#include "KROMigrationInputExport.h"

class KROM2PyxEngineZim;
class KROM2PyxEdgeZim;

class KRO_MIGRATIONINPUT_EXPORT KROM2PyxCurveZim : public KROMMMCurve {
 public:
  KROM2PyxCurveZim(KROM2PyxEngineZim* engine, int element);
  // The curves of the element, in order, and 1 or -1 as the front's
  // orientation is positive or not. A translation error, or no result,
  // raises KROInteropInternalError CurveError.
  void MakeC2(KROListPtrKROCurve& curves, int16_t& orientation) override;
};

class KRO_MIGRATIONINPUT_EXPORT KROM2PyxPCurveZim : public KROMMMPCurve {
 public:
  KROM2PyxPCurveZim(KROM2PyxEngineZim* engine, int element);
  int GetJele() const { return _element; }
  // 1 when one of the edge's pcurves was made for the element.
  static int AlreadyExists(const KROM2PyxEdgeZim* edge, int element);
  // The pcurves of the edge use, in order, with the front's orientation.
  // A translation error raises KROInteropInputError USurface, no result
  // KROInteropInternalError CurveError; then the pcurves are checked
  // against the older edge (see the README), a disagreement raising
  // KROInteropInternalError CurveError after they were appended.
  void MakeC2(KROListPtrKROPCurve& pcurves, int& orientation) override;

 private:
  int _element;
};

class KRO_MIGRATIONINPUT_EXPORT KROM2PyxSurfaceZim : public KROMMMSurface {
 public:
  KROM2PyxSurfaceZim(KROM2PyxEngineZim* engine, int element, int orientation);
  // The support surface element of a face element.
  static int GetJeleFond(int face);
  // The surface object of a face's support, found by id or made with
  // orientation 1.
  static KROM2PyxSurfaceZim* GetSurface(KROM2PyxEngineZim* engine, int face);
  // The patches of the element with their counts; the orientation is 1 when
  // the object's times the front's is positive, else -1 (a front
  // orientation 0 counts as 1, with a line on the error trace).
  void MakeC2(KROListPtrKROSurface& surfaces, int& nbU, int& nbV, int16_t& orientation) override;
  int GetOrientation() const { return _orientation; }

 private:
  int _orientation;
};

// A wire: the component curves of a composite curve, each with its sense
// along it, closed when the composite is.
class KRO_MIGRATIONINPUT_EXPORT KROM2PyxCcvZim : public KROMMMWire {
 public:
  KROM2PyxCcvZim(KROM2PyxEngineZim* engine, int element);
  // An empty wire to be filled with AddZimCurve.
  KROM2PyxCcvZim(KROM2PyxEngineZim* engine, int id, int);
  void AddZimCurve(KROM2PyxEngineZim* engine, int element, int sense);
};

class KRO_MIGRATIONINPUT_EXPORT KROM2PyxEdgeZim : public KROMMMEdge {
 public:
  KROM2PyxEdgeZim(KROM2PyxEngineZim* engine, int element);
  // The edge of the element's key, with a pcurve for the element (added
  // when none was made for it), or a new edge.
  static KROM2PyxEdgeZim* GetEdge(KROM2PyxEngineZim* engine, int element);
  static KROM2PyxEdgeZim* AlreadyExists(KROM2PyxEngineZim* engine, int element);
  // The edge key of an edge use (or of an edge record itself).
  static int GetCle(int element);
};

class KRO_MIGRATIONINPUT_EXPORT KROM2PyxLoopZim : public KROMMMLoop {
 public:
  // count edges with their orientations; a negative sign takes the edges
  // in reverse order, their orientations unchanged.
  KROM2PyxLoopZim(KROM2PyxEngineZim* engine, KROMMMFace* face, int count, int sign, const int* edgeElements,
                  const int16_t* orientations);
};

class KRO_MIGRATIONINPUT_EXPORT KROM2PyxFaceZim : public KROMMMFace {
 public:
  // faceNumber: the face's number in the current older topology structure;
  // 0: the face builds a structure of its own (and ends it).
  KROM2PyxFaceZim(KROM2PyxEngineZim* engine, int element, int faceNumber);
  static KROM2PyxFaceZim* GetFace(KROM2PyxEngineZim* engine, int element, int faceNumber);
};

class KRO_MIGRATIONINPUT_EXPORT KROM2PyxShellZim : public KROMMMShell {
 public:
  // A shell element (a skin): its faces, each oriented sense or -sense as
  // its orientation in the structure is 1 or not.
  KROM2PyxShellZim(KROM2PyxEngineZim* engine, int element, int sense);
  // A shell of given faces (faceNumbers may be null: each face builds its
  // own structure).
  KROM2PyxShellZim(KROM2PyxEngineZim* engine, int id, int count, const int* faceElements,
                   const int* faceOrientations, int sense, const int* faceNumbers);
};

// A solid given as a set of shells.
class KRO_MIGRATIONINPUT_EXPORT KROM2PyxShellsZim : public KROMMMBody {
 public:
  KROM2PyxShellsZim(KROM2PyxEngineZim* engine, int element);
};

// A solid (254/1) whose members are lumps (254/0), more than one: a body of
// one volume per lump, each of that lump's shells (read as one volume, a
// lump apart from the first became a cavity of it).
class KRO_MIGRATIONINPUT_EXPORT KROM2PyxSolidZim : public KROMMMBody {
 public:
  KROM2PyxSolidZim(KROM2PyxEngineZim* engine, int element, const std::vector<int32_t>& lumps);
  // The members of a solid element when they are all lumps (appended to
  // lumps); their number, 0 when a member is anything else.
  static int GetLumps(int element, std::vector<int32_t>& lumps);
};

// A wireframe (253/51): a body of its wires, each an empty wire (an id of
// its own, -1, -2, ... from a process-wide count) filled with its edges'
// curves in their senses (expfr1).
class KRO_MIGRATIONINPUT_EXPORT KROM2PyxWiresZim : public KROMMMBody {
 public:
  KROM2PyxWiresZim(KROM2PyxEngineZim* engine, int element);
};
class KRO_MIGRATIONINPUT_EXPORT KROM2PyxVolumeZim : public KROMMMVolume {
 public:
  // A volume (7), a lump (253/0, 253/52) or a solid (254): its shells,
  // with sense -1.
  KROM2PyxVolumeZim(KROM2PyxEngineZim* engine, int element);
  // The shells of a solid element (each with the element's number as id),
  // appended to shells.
  static void MakeShells(KROM2PyxEngineZim* engine, int element, int sense, KROMMMObjects& shells);
};

#endif
