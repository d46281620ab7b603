// The font-file layer: the one place where the bytes of a font file are read and written
// below its tables. It reads untrusted bytes through one bounded big-endian reader, names
// tables by their tags, finds a face in a collection and its tables in its directory, and
// writes an sfnt file (records in tag order, padding, checksums, head's checksum
// adjustment). Everything that reads or makes a font (the TrueType download library's
// registration, the chart tool's recognition of a font's kind, the conversion of
// PostScript outlines, the job reader's font rebuild, and the unpackers and instancers to
// come) is a producer or consumer of tables above it, not a copy of this plumbing. It needs
// nothing but the C++ standard library, and it opens no file: its callers read the bytes.
#pragma once

#include "sfnt/bytebuffer.h"
#include "sfnt/bytes.h"
#include "sfnt/cmapwriter.h"
#include "sfnt/directory.h"
#include "sfnt/filekind.h"
#include "sfnt/tags.h"
#include "sfnt/writer.h"
