#pragma once

#include "scanner/OcelotExport.h"

// The library's version values, under plain C names.
extern "C" {
// 1.0
OCELOT_EXPORT extern const double OcelotVersionNumber;
// "@(#)PROGRAM:Ocelot  PROJECT:Ocelot-1" and a line feed.
OCELOT_EXPORT extern const unsigned char OcelotVersionString[];
}
