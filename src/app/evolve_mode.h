#pragma once
#include "app/cmdline.h"
int EvolveMode(const TOptions &o);
