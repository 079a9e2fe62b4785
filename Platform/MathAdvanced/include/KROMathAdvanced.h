#ifndef KROMathAdvanced_h
#define KROMathAdvanced_h
// Everything the advanced mathematics library offers.
#include "KROMathAdvancedExport.h"
#include "KROMathFunctionX.h"
#include "KROMathFunctionXY.h"
#include "KROMathMxNMatrix.h"
#include "KROMathPolynomX.h"
#endif
