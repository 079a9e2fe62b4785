#ifndef KROSurfacicRep_h
#define KROSurfacicRep_h
#include <cstdint>
#include <vector>

#include "KRO3DRep.h"

// A triangle mesh in the frame of the bag that holds it. Vertices are three
// coordinates each; triangles are three vertex indices each, counter-clockwise
// seen from the side the mesh faces (the outside of a closed mesh).
class KRO_SCENE_EXPORT KROSurfacicRep : public KRO3DRep {
 public:
  KROSurfacicRep() = default;
  // Takes the coordinates (3 per vertex) and the indices (3 per triangle).
  // Raises KROSceneInputError "SceneBadMesh" when a count is not a multiple
  // of 3, an index is out of range or a coordinate is not finite.
  KROSurfacicRep(std::vector<double> coordinates, std::vector<uint32_t> triangles);

  const char* GetClassName() const override { return "KROSurfacicRep"; }
  std::unique_ptr<KRO3DRep> Clone() const override;

  size_t GetVertexCount() const { return _coordinates.size() / 3; }
  size_t GetTriangleCount() const { return _triangles.size() / 3; }
  const std::vector<double>& GetCoordinates() const { return _coordinates; }
  const std::vector<uint32_t>& GetTriangles() const { return _triangles; }
  // Appends a vertex and answers its index.
  uint32_t AddVertex(double x, double y, double z);
  // Appends a triangle of existing vertices (else "SceneBadMesh").
  void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
  // Reverses the orientation of every triangle.
  void Invert();
  // Reverses the orientation of one triangle (0-based; ignored out of range).
  void InvertTriangle(size_t index);
  // Signed volume enclosed by the mesh (divergence theorem); positive for a
  // closed mesh whose triangles face outwards.
  double SignedVolume() const;
  // Every vertex, placed.
  void AppendPoints(const KROMathTransformation& placement, std::vector<double>& points) const override;

 private:
  std::vector<double> _coordinates;
  std::vector<uint32_t> _triangles;
};
#endif
