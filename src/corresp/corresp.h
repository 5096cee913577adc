#pragma once

// Lexical correspondences: the parameter and stop-list stores, the token
// codes of the learnt statistics, and the pair scoring and one-to-one
// extraction of the correspondences of a segment pair.

#include "corresp/apprentissage.h"
#include "corresp/codescorr.h"
#include "corresp/etat_corresp.h"
#include "corresp/extraction.h"
#include "corresp/extractioncorpus.h"
#include "corresp/filtres.h"
#include "corresp/p0.h"
#include "corresp/paramcorr.h"
#include "corresp/poids.h"
