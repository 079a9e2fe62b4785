#ifndef NOVRAModel_h
#define NOVRAModel_h
// An older-generation model: a store of numbered elements.
//
// A model is known by its number (from 1, never reused in a process) and by
// its handle. Its elements are numbered from 1 in creation order; an erased
// element keeps its number, which is never given again. Each element has a
// stored type and subtype (lectyp), a user type and subtype (giuuty), a
// record of reals in the layout of its type, links to other elements,
// places in chains 122 and 124, a visualisation word, data blocks,
// descriptors and numbered real data. Workspaces and sets are elements too:
// every element belongs to one workspace, a set lists elements. The
// routines that take no model argument work on the current model (giuchg).
#include <cstdint>
#include <memory>

#include "KROLegacyExport.h"

class NOVRAModel;
class KROImplementationNOVRA;
namespace kro_legacy {
struct ModelStore;
}

// An element seen as an object: its number and its numbered real data.
class KRO_LEGACY_EXPORT NOVRAEntity {
 public:
  // The element number.
  int32_t GetJele() const { return element_; }
  // The model that holds the element.
  NOVRAModel* GetModel() const { return model_; }
  // Sets datum number to value (KROLegacyDatumWireComponent marks the
  // component curves of a wire); answers an error word.
  int32_t defineDatb(int32_t datum, double value);
  // Sets datum number to value as a mark that files do not keep: adressDatb
  // answers it over a saved value until defineDatb sets the datum; gimwrite
  // writes the saved value (or none). Answers an error word.
  int32_t markDatb(int32_t datum, double value);
  // The value of datum number; KROLegacyErrNoBlock when it was never set.
  int32_t adressDatb(int32_t datum, double& value) const;
  // Makes the element's model the current one.
  void MakeCurrent() const;
  // The element's plug (its object of the component model, one reference
  // for the caller), null when the element is gone.
  KROImplementationNOVRA* GetPlug() const;
  // The entity of the container (workspace) that holds the element; a
  // workspace's is itself. Null when the element is gone.
  NOVRAEntity* GetContainer() const;

 private:
  friend struct kro_legacy::ModelStore;
  NOVRAEntity(NOVRAModel* model, int32_t element) : model_(model), element_(element) {}
  NOVRAModel* model_;
  int32_t element_;
};

class KRO_LEGACY_EXPORT NOVRAModel {
 public:
  // A new empty model with one workspace, which is its current workspace;
  // the model becomes the current model. Tolerances: point 0.001, curve
  // 0.001, model size 1e6, then 0.001 and 0.001 (gistol changes them).
  static NOVRAModel* Create(const char* name);
  // The model of that number, or null.
  static NOVRAModel* FromNumber(int32_t number);
  // Deletes the model and its elements and clears the pointer; the current
  // model becomes none when it was this one.
  static void Close(NOVRAModel*& model);

  virtual ~NOVRAModel();
  NOVRAModel(const NOVRAModel&) = delete;
  NOVRAModel& operator=(const NOVRAModel&) = delete;

  int32_t GetNumber() const;
  const char* GetName() const;
  // The current workspace element.
  virtual int32_t GetCurrentWorkspace() const;
  // The entity of an element of this model; null when there is no such
  // element. The entity lives as long as the model.
  NOVRAEntity* EntityFromJele(int32_t element);
  // Makes the workspace entity the current workspace: new elements go there.
  // Answers KROLegacyErrWrongType when the entity is not a workspace.
  int32_t ChangeWsp(NOVRAEntity* entity);

  // The store behind the model (for the routines of this library).
  kro_legacy::ModelStore& Store() { return *store_; }
  const kro_legacy::ModelStore& Store() const { return *store_; }

 private:
  NOVRAModel();
  std::unique_ptr<kro_legacy::ModelStore> store_;
};

#endif
