#pragma once

// Lexical correspondences: the parameter and stop-list stores and the token
// codes of the learnt statistics.

#include "corresp/codescorr.h"
#include "corresp/paramcorr.h"
#include "corresp/p0.h"
