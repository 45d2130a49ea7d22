#include "keeping/SecureStorage.h"
