#ifndef KROStepWriteSupport_h
#define KROStepWriteSupport_h
// What the geometry and topology builders share: their trace lines, the
// creation of a named instance and the putting of plain values.
#include "KROStepError.h"
#include "KROUnicodeString.h"
#include "StepRuntimeSession.h"

namespace kro_step_write {

// "Start <module>::<builder>" on creation and "<endPrefix>End <module>::<builder>"
// on leaving, at level 10 of the STEP trace.
class Traced {
 public:
  Traced(const char* module, const char* builder, const char* endPrefix = "")
      : _module(module), _builder(builder), _endPrefix(endPrefix) {
    Line("", "Start");
  }
  ~Traced() { Line(_endPrefix, "End"); }
  Traced(const Traced&) = delete;
  Traced& operator=(const Traced&) = delete;

 private:
  void Line(const char* prefix, const char* what) const {
    KROTrace* t = GetStepTrace();
    if (t && t->IsActive()) t->TraPrint(10, "%s%s %s::%s\n", prefix, what, _module, _builder);
  }
  const char* _module;
  const char* _builder;
  const char* _endPrefix;
};

// A new instance of the entity with its NAME.
inline SdaiAppInstance* New(SdaiModel* model, const char* entity, const KROUnicodeString& name) {
  SdaiAppInstance* inst = model->GetEntityDefinition(entity)->CreateEntityInstance(model);
  inst->PutAttr("NAME", sdaiSTRING, SdaiPrimitiveH(SdaiString(name)));
  return inst;
}

inline void Instance(SdaiAppInstance* inst, const char* attr, SdaiAppInstance* value) {
  inst->PutAttr(attr, sdaiINSTANCE, SdaiPrimitiveH(value));
}

inline void Boolean(SdaiAppInstance* inst, const char* attr, int flag) {
  inst->PutAttr(attr, sdaiBOOLEAN, SdaiPrimitiveH(flag ? sdaiTRUE : sdaiFALSE));
}

}  // namespace kro_step_write

#endif
