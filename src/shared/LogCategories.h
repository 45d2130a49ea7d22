#pragma once

#include "platform/runtime/Logger.h"

#include <QString>

namespace signet {

// The log subsystem: the main bundle's identifier, read once.
const QString& logSubsystem();

// The shared log categories, each created once on first use and kept for the process. Other
// components make their own Logger("<Name>") the same way. Names are exact, misspellings included.
namespace LogCategory {
const Logger& enScryptIterations();
const Logger& enScryptTime();
const Logger& GCMEncrypt();
const Logger& GCMDecrypt();
const Logger& AppLifeCycle();
const Logger& NetworkReashability();
const Logger& IDBackup();
const Logger& S4Identity();
const Logger& InsecureStorage();
const Logger& SecureStorage();
const Logger& URLOpen();
const Logger& TransactionState();
const Logger& QueryAction();
const Logger& IdentAction();
const Logger& S4Type1();
const Logger& S4Type2();
} // namespace LogCategory

} // namespace signet
