#pragma once
// The data-file layer in one include.
#include "paf/alloc.h"
#include "paf/chains.h"
#include "paf/dates.h"
#include "paf/files.h"
#include "paf/indiv.h"
#include "paf/names.h"
#include "paf/notes.h"
#include "paf/paf_state.h"
#include "paf/records.h"
