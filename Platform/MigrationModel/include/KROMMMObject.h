#ifndef KROMMMObject_h
#define KROMMMObject_h
// The intermediate objects: bodies, volumes, shells, faces, loops, edges,
// pcurves, curves, surfaces and wires, each registered by its id with its
// engine while it lives. An object links its children without owning them
// (the caller deletes every object); the cells made from it are appended by
// the rebuild.
#include <cstdint>
#include <vector>

#include "KROMMMEngine.h"

class KROCurve;
class KROPCurve;
class KROSurface;
KRO_DECLARE_LISTPTR(KROCurve);
KRO_DECLARE_LISTPTR(KROPCurve);
KRO_DECLARE_LISTPTR(KROSurface);

enum KROMMMType {
  KROMMMBodyType = 1,
  KROMMMVolumeType,
  KROMMMShellType,
  KROMMMFaceType,
  KROMMMLoopType,
  KROMMMEdgeType,
  KROMMMPCurveType,
  KROMMMCurveType,
  KROMMMSurfaceType,
  KROMMMWireType,
};

class KRO_MMM_EXPORT KROMMMObject {
 public:
  KROMMMObject(KROMMMEngine* engine, uint32_t id);
  virtual ~KROMMMObject();
  KROMMMObject(const KROMMMObject&) = delete;
  KROMMMObject& operator=(const KROMMMObject&) = delete;

  virtual KROMMMType GetType() const = 0;
  KROMMMEngine* GetEngine() const { return _engine; }
  uint32_t GetId() const { return _id; }
  // Appends the newer cells made from the object; answers their count.
  int GetResultingCells(KROListPtrKROCell& cells) const;
  void AddResultingCell(KROCell* cell);

 protected:
  // Appends children to out; answers their count.
  static int Append(const std::vector<KROMMMObject*>& children, KROMMMObjects& out);

 private:
  KROMMMEngine* _engine;
  uint32_t _id;
  std::vector<KROCell*> _cells;
};

class KROMMMShell;
class KROMMMFace;
class KROMMMLoop;
class KROMMMEdge;
class KROMMMPCurve;
class KROMMMCurve;
class KROMMMSurface;
class KROMMMWire;

class KRO_MMM_EXPORT KROMMMBody : public KROMMMObject {
 public:
  using KROMMMObject::KROMMMObject;
  KROMMMType GetType() const override { return KROMMMBodyType; }
  void AddShell(KROMMMObject* shellOrVolume);
  void AddWire(KROMMMWire* wire);
  int GetShells(KROMMMObjects& out) const { return Append(_shells, out); }
  int GetWires(KROMMMObjects& out) const { return Append(_wires, out); }

 private:
  std::vector<KROMMMObject*> _shells, _wires;
};

class KRO_MMM_EXPORT KROMMMVolume : public KROMMMObject {
 public:
  using KROMMMObject::KROMMMObject;
  KROMMMType GetType() const override { return KROMMMVolumeType; }
  void AddShell(KROMMMShell* shell);
  int GetShells(KROMMMObjects& out) const { return Append(_shells, out); }

 private:
  std::vector<KROMMMObject*> _shells;
};

class KRO_MMM_EXPORT KROMMMShell : public KROMMMObject {
 public:
  using KROMMMObject::KROMMMObject;
  KROMMMType GetType() const override { return KROMMMShellType; }
  void AddFace(KROMMMFace* face, int orientation);
  int GetFaces(KROMMMObjects& out) const { return Append(_faces, out); }
  // Orientation of the face at position (from 1); 0 outside.
  int GetOrientation(int position) const;

 private:
  std::vector<KROMMMObject*> _faces;
  std::vector<int> _orientations;
};

class KRO_MMM_EXPORT KROMMMFace : public KROMMMObject {
 public:
  using KROMMMObject::KROMMMObject;
  KROMMMType GetType() const override { return KROMMMFaceType; }
  void SetSurface(KROMMMSurface* surface, int orientation);
  KROMMMSurface* GetSurface(int* orientation = nullptr) const;
  void AddLoop(KROMMMLoop* loop);
  int GetLoops(KROMMMObjects& out) const { return Append(_loops, out); }

 private:
  KROMMMSurface* _surface = nullptr;
  int _orientation = 0;
  std::vector<KROMMMObject*> _loops;
};

class KRO_MMM_EXPORT KROMMMLoop : public KROMMMObject {
 public:
  KROMMMLoop(KROMMMEngine* engine, KROMMMFace* face, uint32_t id);
  KROMMMType GetType() const override { return KROMMMLoopType; }
  KROMMMFace* GetFace() const { return _face; }
  void AddEdge(KROMMMEdge* edge, int16_t orientation);
  int GetEdges(KROMMMObjects& out) const { return Append(_edges, out); }
  int16_t GetOrientation(int position) const;

 private:
  KROMMMFace* _face;
  std::vector<KROMMMObject*> _edges;
  std::vector<int16_t> _orientations;
};

class KRO_MMM_EXPORT KROMMMEdge : public KROMMMObject {
 public:
  using KROMMMObject::KROMMMObject;
  KROMMMType GetType() const override { return KROMMMEdgeType; }
  void AddPCurve(KROMMMPCurve* pcurve, int orientation);
  int GetPCurves(KROMMMObjects& out) const { return Append(_pcurves, out); }
  int GetOrientation(int position) const;

 private:
  std::vector<KROMMMObject*> _pcurves;
  std::vector<int> _orientations;
};

// The geometry kinds answer their newer geometry through MakeC2, which the
// migration input overrides: the list filled in order, and the grid size
// and orientation answered through the arguments; the base has no geometry
// of its own and fills nothing.
class KRO_MMM_EXPORT KROMMMPCurve : public KROMMMObject {
 public:
  using KROMMMObject::KROMMMObject;
  KROMMMType GetType() const override { return KROMMMPCurveType; }
  virtual void MakeC2(KROListPtrKROPCurve& pcurves, int& orientation);
};

class KRO_MMM_EXPORT KROMMMCurve : public KROMMMObject {
 public:
  using KROMMMObject::KROMMMObject;
  KROMMMType GetType() const override { return KROMMMCurveType; }
  virtual void MakeC2(KROListPtrKROCurve& curves, int16_t& orientation);
};

class KRO_MMM_EXPORT KROMMMSurface : public KROMMMObject {
 public:
  using KROMMMObject::KROMMMObject;
  KROMMMType GetType() const override { return KROMMMSurfaceType; }
  virtual void MakeC2(KROListPtrKROSurface& surfaces, int& nbU, int& nbV, int16_t& orientation);
};

class KRO_MMM_EXPORT KROMMMWire : public KROMMMObject {
 public:
  using KROMMMObject::KROMMMObject;
  KROMMMType GetType() const override { return KROMMMWireType; }
  void AddCurve(KROMMMCurve* curve, int sense);
  int GetCurves(KROMMMObjects& out) const { return Append(_curves, out); }
  int GetSense(int position) const;
  void SetClosureOn() { _closed = true; }
  bool IsClosed() const { return _closed; }

 private:
  std::vector<KROMMMObject*> _curves;
  std::vector<int> _senses;
  bool _closed = false;
};

#endif
