#ifndef KROAP203Frame_h
#define KROAP203Frame_h
#include <string>
#include <vector>

#include "KROAP203Dictionary.h"

// The frame of a CONFIG_CONTROL_DESIGN file that every product written needs:
// contexts, the date and time of the export, products with their formations
// and definitions, units and uncertainty, and the configuration-management
// data (categories, classification, approval, dates, person and organisation
// in their roles) that the schema's rules ask of every product.

// The instances one file shares.
struct KROAP203Frame {
  SdaiModel* model = nullptr;
  SdaiAppInstance* applicationContext = nullptr;
  SdaiAppInstance* productContext = nullptr;     // MECHANICAL_CONTEXT
  SdaiAppInstance* definitionContext = nullptr;  // DESIGN_CONTEXT
  SdaiAppInstance* dateAndTime = nullptr;        // the time of the export, in UTC
  std::vector<SdaiAppInstance*> units;           // millimetre, radian, steradian
  SdaiAppInstance* uncertainty = nullptr;        // 0.001 mm, "TOL_CRV"
};

// One written product.
struct KROAP203Product {
  SdaiAppInstance* product = nullptr;
  SdaiAppInstance* formation = nullptr;
  SdaiAppInstance* definition = nullptr;
};

// Writes the application context, the protocol definition, the product and
// definition contexts, the date and time, the units and the uncertainty.
KRO_ISOASSEMBLY_EXPORT KROAP203Frame KROAP203WriteFrame(SdaiModel* model);

// Writes a product, its formation and a definition of the entity named
// (PRODUCT_DEFINITION or PRODUCT_DEFINITION_WITH_ASSOCIATED_DOCUMENTS, whose
// DOCUMENTATION_IDS is made empty). The three identifiers hold `id`.
KRO_ISOASSEMBLY_EXPORT KROAP203Product KROAP203WriteProduct(const KROAP203Frame& frame, const std::string& id,
                                                            const std::string& name, const char* definitionEntity);

// A new representation context in the frame's units and uncertainty: each
// product's shape has a context of its own, so that placements relating two
// representations relate two contexts.
KRO_ISOASSEMBLY_EXPORT SdaiAppInstance* KROAP203NewContext(const KROAP203Frame& frame);

// The categories and management data of every product written, and the
// classification of the occurrences given.
KRO_ISOASSEMBLY_EXPORT void KROAP203WriteManagement(const KROAP203Frame& frame,
                                                    const std::vector<KROAP203Product>& products,
                                                    const std::vector<SdaiAppInstance*>& occurrences);

#endif
