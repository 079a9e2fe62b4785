#ifndef KROMathBase_h
#define KROMathBase_h
// Everything the mathematics base library offers.
#include "KROCGAMEM.h"
#include "KROMath3x3Matrix.h"
#include "KROMathAxis.h"
#include "KROMathBaseExport.h"
#include "KROMathBox.h"
#include "KROMathBox2D.h"
#include "KROMathCircle.h"
#include "KROMathConstants.h"
#include "KROMathDirection.h"
#include "KROMathErrors.h"
#include "KROMathGeometry.h"
#include "KROMathLine.h"
#include "KROMathPlane.h"
#include "KROMathPoint.h"
#include "KROMathTransformation.h"
#include "KROMathVector.h"
#include "KROMathVector2D.h"
#include "KROPLXDebug.h"
#include "KROPLXOutput.h"
#include "KROSoftwareConfiguration.h"
#endif
