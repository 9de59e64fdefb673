#include "app/evolve_mode.h"
