// The job reader library: reads a TOVAN job from memory into operators, decodes the
// downloaded fonts' headers and character records, and rebuilds those fonts as files.
#pragma once

#include "sfnt/bytes.h"
#include "jobreader/characters.h"
#include "jobreader/errors.h"
#include "jobreader/fontheader.h"
#include "jobreader/fonts.h"
#include "jobreader/jobfile.h"
#include "jobreader/names.h"
#include "jobreader/planefont.h"
#include "jobreader/reader.h"
#include "jobreader/rebuild.h"
