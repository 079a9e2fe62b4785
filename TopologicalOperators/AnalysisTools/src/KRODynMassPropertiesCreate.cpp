// Binding of the mass-property calculators to the modeler that owns the
// topology given.
#include "KRODynMassPropertiesCreate.h"

#include "KROBody.h"
#include "KROBrepOpsSourcePositions.h"
#include "KRODynMassProperties2DPLX.h"
#include "KRODynBinding.h"
#include "KRODynMassProperties3DPLX.h"
#include "KROEdge.h"
#include "KROFace.h"
#include "KROEntryPoint.h"
#include "KROPLXOutput.h"
#include "KROTopOpArguments.h"
#include "TopologicalOperatorsInternalError.h"

namespace {

enum KROImplementationMode { ModeNewer = 1664, ModeOlder = 1515, ModeUnknown = 666 };

// The object is looked up before it is read: a removed one or an address no
// open factory made is refused (KROTopOpInError "GeoObInRemoved" or
// "GeoObInForeign").
KROImplementationMode ModeOf(const KROGeometry* object) {
  if (!object) return ModeUnknown;
  KROTopOpCheckArgument(object, "the object to measure");
  KROBaseUnknown* impl = const_cast<KROGeometry*>(object)->GetImpl(0);
  if (!impl) return ModeUnknown;
  if (impl->IsAKindOf("KROElement")) return ModeOlder;
  if (impl->IsAKindOf("KROPLXObject")) return ModeNewer;
  return ModeUnknown;
}

namespace pos = kro_brepops_positions;

using kro_dyn_binding::UnknownBinding;

KROEntryPointFct Lookup(KROEntryPointFct& cache, const char* symbol, const KROSourcePosition& at) {
  return kro_dyn_binding::Lookup(cache, kro_dyn_binding::kLegacyLibrary, symbol, at);
}

KROEntryPointFct g1D = nullptr, g2D = nullptr, g3D = nullptr;


}  // namespace

KRODynMassProperties1DOnEdge* KRODynCreateMassProperties1DOnEdge(const KROEdge* edge) {
  switch (ModeOf(edge)) {
    case ModeOlder: {
      typedef KRODynMassProperties1DOnEdge* (*Fct)(const KROEdge*);
      return reinterpret_cast<Fct>(Lookup(g1D, "CreateMassProperties1DOnEdgeNOVRA", pos::kMass1DLookup))(edge);
    }
    case ModeNewer:
      return CreateMassProperties1DOnEdgeNUVO(edge);
    default:
      UnknownBinding(pos::kMass1DUnknownBinding);
  }
}

KRODynMassProperties2D* KRODynCreateMassProperties2D(const KROListPtrKROFace& faces) {
  if (faces.Size() == 0 || !faces[1]) return nullptr;
  for (int i = 2; i <= faces.Size(); ++i)
    if (faces[i]) KROTopOpCheckArgument(faces[i], "a face to measure");
  switch (ModeOf(faces[1])) {
    case ModeOlder: {
      typedef KRODynMassProperties2D* (*Fct)(const KROListPtrKROFace&);
      return reinterpret_cast<Fct>(Lookup(g2D, "CreateMassProperties2DNOVRA", pos::kMass2DLookup))(faces);
    }
    case ModeNewer:
      return CreateMassProperties2DNUVO(faces);
    default:
      UnknownBinding(pos::kMass2DUnknownBinding);
  }
}

KRODynMassProperties2D* KRODynCreateMassProperties2D(const KROFace* face) {
  KROListPtrKROFace faces;
  faces.Append(const_cast<KROFace*>(face));
  return KRODynCreateMassProperties2D(faces);
}

KRODynMassProperties3D* KRODynCreateMassProperties3D(const KROBody* body) {
  switch (ModeOf(body)) {
    case ModeOlder: {
      typedef KRODynMassProperties3D* (*Fct)(const KROBody*);
      return reinterpret_cast<Fct>(Lookup(g3D, "CreateMassProperties3DNOVRA", pos::kMass3DLookup))(body);
    }
    case ModeNewer:
      return CreateMassProperties3DNUVO(body);
    default:
      UnknownBinding(pos::kMass3DUnknownBinding);
  }
}
