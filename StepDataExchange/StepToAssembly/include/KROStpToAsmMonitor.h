#ifndef KROStpToAsmMonitor_h
#define KROStpToAsmMonitor_h
#include "KROAP203Dictionary.h"

class KRODocument;

// Reads the product structure of a CONFIG_CONTROL_DESIGN STEP file into a
// new product document: a reference per product definition (its part
// number the product's ID), a product per occurrence below the root, shared
// sub-assemblies expanded under each of their instances, each placed by the
// transformation its occurrence's CONTEXT_DEPENDENT_SHAPE_REPRESENTATION
// gives. The part geometry a definition's representation carries is imported
// into a part document its reference holds, unless the definition names a
// part document found in the KROPLT_DOCUMENT_PATH folders.
class KRO_ISOASSEMBLY_EXPORT KROStpToAsmMonitor {
 public:
  KROStpToAsmMonitor() = default;
  ~KROStpToAsmMonitor();
  KROStpToAsmMonitor(const KROStpToAsmMonitor&) = delete;
  KROStpToAsmMonitor& operator=(const KROStpToAsmMonitor&) = delete;

  // The number of occurrences read, the product document then being the
  // monitor's; 0 when the file holds no assembly that can be made (no
  // occurrence, no root, a cycle, more than a million products once
  // expanded, a definition without product): nothing is made then, and the
  // caller imports the file's geometry instead. Occurrences and placements
  // that cannot be read are skipped with a line of the STEP trace naming
  // them; their instance is left out, or left unplaced.
  int ReadStpFile(const char* fileName);
  // The product document of the last read that answered non-zero (the
  // monitor holds it; null otherwise).
  KRODocument* GetDocument() const { return _document; }

 private:
  KRODocument* _document = nullptr;
};

// The most products an assembly read may make once expanded.
constexpr long kKROStpMaxProducts = 1000000;

#endif
