// The TOVAN stream writer: everything a caller needs to write a TOVAN stream.
#pragma once

#include "streamwriter/operators.h"
#include "streamwriter/stream.h"
#include "streamwriter/streamheader.h"
#include "streamwriter/tokens.h"
#include "streamwriter/packing.h"
#include "streamwriter/scanlines.h"
#include "streamwriter/vendor.h"
