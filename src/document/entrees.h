#pragma once

// The document module: reader state, segmentation parameters, form and
// sentence rules.

#include "document/etat_entree.h"
#include "document/formes.h"
#include "document/segmentation.h"
