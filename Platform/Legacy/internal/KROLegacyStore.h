#ifndef KROLegacyStore_h
#define KROLegacyStore_h
// The element store behind a model.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "NOVRAModel.h"
#include "KROLegacyTypes.h"

namespace kro_legacy {

// Place of an element in one ring.
struct ChainLink {
  int32_t previous = 0;
  int32_t next = 0;
};

struct Element {
  int32_t number = 0;
  bool erased = false;
  int32_t type = 0;  // stored type and subtype (lectyp)
  int32_t subtype = 0;
  int32_t userType = 0;  // giuuty
  int32_t userSubtype = 0;
  int32_t visual = KROLegacyShown;
  int32_t workspace = 0;
  int32_t support = 0;
  std::vector<double> record;
  std::vector<double> limits;
  std::vector<int32_t> links;
  std::map<int32_t, ChainLink> chains;
  std::map<int32_t, std::vector<double>> blocks;
  std::map<int32_t, std::vector<double>> descriptors;
  std::map<int32_t, double> data;
  // What the model does not save: data set as marks (markDatb), and the
  // element itself when the views made it for their own use
  // (KROLegacyKeepUnsaved).
  std::map<int32_t, double> marks;
  bool unsaved = false;
};

struct ModelStore {
  NOVRAModel* owner = nullptr;
  int32_t number = 0;
  std::string name;
  double tolerances[5] = {0.001, 0.001, 1.0e6, 0.001, 0.001};
  int32_t currentWorkspace = 0;
  std::vector<Element> elements;  // element n at index n - 1
  std::vector<std::unique_ptr<NOVRAEntity>> entities;  // element n's at index n - 1, made when asked

  // The live element of that number, or null.
  Element* Find(int32_t element);
  // The error word of a lookup: 0, KROLegacyErrNoElement or KROLegacyErrErased.
  int32_t Check(int32_t element) const;
  // A new element in the current workspace.
  Element& Add(int32_t type, int32_t subtype, int32_t userType, int32_t userSubtype);
  NOVRAEntity* Entity(int32_t element);
  // Drops the entity of an erased element.
  void DropEntity(int32_t element);
  // Removes element from its ring of that code.
  void Unlink(Element& element, int32_t chain);
  // Links element into owner's ring, before owner.
  int32_t Link(int32_t chain, int32_t element, int32_t owner);
};

// The current model's store, or null.
ModelStore* Current();
void SetCurrent(NOVRAModel* model);
// The store of a model argument: the model's, or the current one when null.
ModelStore* StoreOf(NOVRAModel* model);
// The live element of that number in the model's store (the current
// model's when null), or null with the error word in error; storeOut
// receives the store when there is one.
Element* FindElement(NOVRAModel* model, int32_t number, int32_t& error, ModelStore** storeOut = nullptr);

// Checks an element's record, limits and links as its type requires:
// finite values, radii and semi-axes above zero, non-zero directions,
// increasing knots, multiplicities at most degree + 1, counts matching the
// record's length, links to live elements. Answers an error word.
int32_t ValidateElement(const ModelStore& store, const Element& element, double resolution);

// Decoded NURBS data of a record at offset (curve: dimension 2 or 3).
struct NurbsCurveData {
  int32_t degree = 0;
  int32_t poleCount = 0;
  int32_t knotCount = 0;
  bool rational = false;
  double start = 0;
  double end = 0;
  const double* poles = nullptr;
  const double* weights = nullptr;
  const double* knots = nullptr;
  const double* multiplicities = nullptr;
};
// Reads and checks NURBS curve data of the given dimension from record.
int32_t ReadNurbsCurve(const std::vector<double>& record, int dimension, NurbsCurveData& data);

struct NurbsSurfaceData {
  int32_t degree[2] = {0, 0};
  int32_t count[2] = {0, 0};
  int32_t knotCount[2] = {0, 0};
  bool rational = false;
  double limits[4] = {0, 0, 0, 0};
  const double* poles = nullptr;
  const double* weights = nullptr;
  const double* knots[2] = {nullptr, nullptr};
  const double* multiplicities[2] = {nullptr, nullptr};
};
int32_t ReadNurbsSurface(const std::vector<double>& record, NurbsSurfaceData& data);

// Kind of a type-5 surface as stored (the surface-class block), -1 when none.
int32_t SurfaceKind(const Element& element);

}  // namespace kro_legacy

#endif
