/*
 * Defines the values the header declares; the string's array size includes its terminating null.
 */
#include "scanner/OcelotVersion.h"

extern "C" {
const double OcelotVersionNumber = 1.0;
const unsigned char OcelotVersionString[] = "@(#)PROGRAM:Ocelot  PROJECT:Ocelot-1\n";
}
