/*
 * Gives a new section empty lists and no bucket.
 */
#include "workers/GenericPath.h"

GenericPath::GenericPath() = default;
