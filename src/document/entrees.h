#pragma once

// The document module: reader state, segmentation parameters, form and
// sentence rules, reading parameters, the token and segment stores and their
// recording.

#include "document/enregistrement.h"
#include "document/etat_entree.h"
#include "document/formes.h"
#include "document/parametres_xml.h"
#include "document/segmentation.h"
#include "document/stores.h"
