#ifndef KROBrepOpsSourcePositions_h
#define KROBrepOpsSourcePositions_h
// The source positions the operator library's errors carry where callers rely
// on them: module files, and the lines raised from them. A raise whose module
// fixes no line carries the module file with the line of the raise itself.
// Other raises carry their own source position (__FILE__, relative to the
// source tree, and __LINE__).
#include "KROSourcePosition.h"

namespace kro_brepops_positions {

// Binding of the mass-property calculators to the modeler owning the topology:
// the creator's lookup of the older modeler's entry point, and an object of no
// known modeler.
constexpr const char* kMass1DCreatorFile = "TopologicalOperators/BODYNOPE.m/src/KRODynMassProperties1DOnEdge";
constexpr const char* kMass2DCreatorFile = "TopologicalOperators/BODYNOPE.m/src/KRODynMassProperties2D";
constexpr const char* kMass3DCreatorFile = "TopologicalOperators/BODYNOPE.m/src/KRODynMassProperties3D";
constexpr KROSourcePosition kMass1DLookup{kMass1DCreatorFile, 40};
constexpr KROSourcePosition kMass1DUnknownBinding{kMass1DCreatorFile, 48};
constexpr KROSourcePosition kMass2DLookup{kMass2DCreatorFile, 40};
constexpr KROSourcePosition kMass2DUnknownBinding{kMass2DCreatorFile, 48};
constexpr KROSourcePosition kMass3DLookup{kMass3DCreatorFile, 40};
constexpr KROSourcePosition kMass3DUnknownBinding{kMass3DCreatorFile, 48};

// Binding of the transformation and curve/body intersection creators.
constexpr const char* kTransformationCreatorFile = "TopologicalOperators/BODYNOPE.m/src/KRODynTransformationCreate";
constexpr const char* kIntersectionCrvBodyCreatorFile =
    "TopologicalOperators/BODYNOPE.m/src/KRODynIntersectionCrvBodyCreate";
constexpr KROSourcePosition kTransformationLookup{kTransformationCreatorFile, 40};
constexpr KROSourcePosition kTransformationUnknownBinding{kTransformationCreatorFile, 48};
constexpr KROSourcePosition kIntersectionCrvBodyLookup{kIntersectionCrvBodyCreatorFile, 40};
constexpr KROSourcePosition kIntersectionCrvBodyUnknownBinding{kIntersectionCrvBodyCreatorFile, 48};

// Mass properties of bodies (volume, wet area, centre, inertia).
constexpr const char* kMass3DFile = "TopologicalOperators/AnalysisTools.m/src/KRODynMassProperties3DPLX";
constexpr KROSourcePosition kMass3DNotAVolume{kMass3DFile, 358};  // no body, or a domain that is no volume
constexpr KROSourcePosition kMass3DOpenShell{kMass3DFile, 402};
constexpr KROSourcePosition kMass3DNoEdgeCurve{kMass3DFile, 760};
constexpr KROSourcePosition kMass3DNoFace{kMass3DFile, 1040};
constexpr KROSourcePosition kMass3DNoSurface{kMass3DFile, 1044};
constexpr KROSourcePosition kMass3DNoBox{kMass3DFile, 1047};
constexpr KROSourcePosition kMass3DNullBody{kMass3DFile, 1290};  // the creator given no body

// Mass properties of faces and edges.
constexpr const char* kMass2DFile = "TopologicalOperators/AnalysisTools.m/src/KRODynMassProperties2DPLX";
constexpr KROSourcePosition kMass2DNoFactory{kMass2DFile, 31};
constexpr KROSourcePosition kMass2DNoBody{kMass2DFile, 81};
constexpr KROSourcePosition kMass1DNoCurve{kMass2DFile, 120};

// Modules whose raises fix no line.
constexpr const char* kLocationTopologyFile = "TopologicalOperators/AnalysisTools.m/src/KROLocationTopology";
constexpr const char* kCurvesArrangeFile = "TopologicalOperators/AnalysisTools.m/src/KROCurvesArrange";

}  // namespace kro_brepops_positions

#endif
