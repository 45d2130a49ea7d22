/*
 * Gives the abstract session its out-of-line virtual destructor.
 */
#include "scanner/CaptureSession.h"

namespace ocelot {

CaptureSession::~CaptureSession() = default;

} // namespace ocelot
