#include "workers/HousePath.h"
