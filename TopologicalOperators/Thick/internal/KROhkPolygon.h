#ifndef KROhkPolygon_h
#define KROhkPolygon_h
// Polygons: a small figure on the surfaces that meet at a vertex rep, one
// side per surface given by two surface parameters, built around a thick
// point of the rep or around the input vertex, and cut by knife surfaces.
// Owned by the vertex rep that records it (KROhkVertexRep::AppendPolygon).
#include <cstdint>
#include <vector>

#include "KROBrepOpsExport.h"
#include "KROSurParam.h"

class KROPLXOutput;
class KROSurLimits;
class KROSurface;
class KROhkContext;
class KROhkPoint;
class KROhkVertexRep;

class KRO_BREPOPS_EXPORT KROhkPolygon {
 public:
  // One solution of a cut: the knife and the parameter on it; the vertex
  // flag when the polygon's own vertex is the solution, else the index of
  // the vertex-by-face side (with the parameter on that side's surface),
  // of the vertex-by-edge point or of the mixed point (-1 when unset).
  struct Cut {
    KROSurface* knife = nullptr;
    KROSurParam onKnife;
    int16_t vertexSolution = 0;
    int32_t vbfSide = -1;
    int32_t vbeIndex = -1;
    int32_t mixedIndex = -1;
    KROSurParam onSide;
  };

  // Around the thick point: one side per surface of the point, both ends
  // at the point's parameter there. Without a thick point: around the
  // rep's input vertex, one side per face met turning around it in the
  // run's body, from the vertex's parameter on the face through the edge
  // before it to the one through the edge after it (an open fan stops at
  // its first edge without a following face). A null context or rep, or a
  // rep without vertex then, is an internal error.
  KROhkPolygon(KROhkContext* context, KROhkVertexRep* vertexRep, KROhkPoint* thickPoint);
  KROhkPolygon(const KROhkPolygon&) = delete;
  KROhkPolygon& operator=(const KROhkPolygon&) = delete;
  ~KROhkPolygon();

  // Appends the cuts of the polygon by the knife (the vertex/surface
  // intersection over the sides, within the limits when given): the
  // vertex itself, or the vertex-by-face, vertex-by-edge and mixed points
  // in that order. Tells whether any was found. A polygon without sides
  // or a null knife is an internal error.
  int16_t IntersectSurface(KROSurface* knife, const KROSurLimits* limits);
  // The number of cuts by the knife and their mean parameter on it (on the
  // knife's reference; u = v = 0 when there is none). Tells whether there
  // was any.
  int16_t GetMeanCutParam(KROSurface* knife, int32_t& count, KROSurParam& meanParam) const;
  // Forgets the sides and the cuts.
  void Clean();
  // The thick point (as its number, the point itself is not read again),
  // the rep, the sides as surface tags and parameters; the cuts when asked.
  void Dump(KROPLXOutput& output, int withCuts) const;

  KROhkPoint* GetThkPoint() const { return _tpt; }
  KROhkVertexRep* GetVertexRep() const { return _vertexRep; }
  int32_t GetNbSurf() const { return static_cast<int32_t>(_surfaces.size()); }
  KROSurface* GetSurface(int32_t side) const;
  // The start (end 0) or end (end 1) parameter of a side.
  const KROSurParam& GetSideParam(int32_t side, int end) const;
  int32_t GetCutsSize() const { return static_cast<int32_t>(_cuts.size()); }
  const Cut& GetCut(int32_t index) const;

 private:
  void BuildAroundVertex();

  KROhkContext* _context = nullptr;
  KROhkVertexRep* _vertexRep = nullptr;
  KROhkPoint* _tpt = nullptr;
  int32_t _tptNumber = 0;
  std::vector<KROSurface*> _surfaces;
  // Side i: entries 2 i (start) and 2 i + 1 (end).
  std::vector<KROSurParam> _params;
  std::vector<Cut> _cuts;
};

KRO_BREPOPS_EXPORT KROPLXOutput& operator<<(KROPLXOutput& output, const KROhkPolygon& polygon);

#endif
