// Font collections: each face of a ".ttc" file registers as the single font made of its
// own tables, faces share the tables the file shares, the face count is read without
// registering anything, and every broken collection header is refused with its code and
// without a read outside the file.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "downloads.h"
#include "libraryfixture.h"

namespace tovan::testing {
namespace {

// The font name is the same for each download because it is written into the stream; different
// names would make two equal fonts differ in their bytes.
Bytes wholeFont(std::uint8_t handle) {
    CapturedStream s;
    EXPECT_TRUE(tovanttlib_DownloadFont(s, handle, "Face")) << "error " << tovanttlib_GetLastError();
    return s.written();
}

// Turns the bit set into a list of codes in ascending order, so that tests can compare it with a
// literal list.
std::vector<std::uint16_t> mappedCodes(std::uint8_t handle) {
    std::vector<std::uint8_t> bits(codeBitSetBytes);
    EXPECT_TRUE(tovanttlib_GetMappedCodes(handle, bits.data()));
    std::vector<std::uint16_t> codes;
    for (std::uint32_t code = 0; code <= 0xFFFF; ++code) {
        // Each code has one bit, the lowest bit of a byte first: code 0x41 is bit 1 of byte 8.
        if (bits[code / 8] & (1u << (code % 8))) codes.push_back(static_cast<std::uint16_t>(code));
    }
    return codes;
}

using Collections = LibraryTest;

TEST_F(Collections, EachFaceDownloadsExactlyAsTheSameFontAlone) {
    for (const std::uint32_t version : {0x00010000u, 0x00020000u}) {
        const CollectionBuilder collection = twoFaceCollection(version);
        // Both faces are registered from this one file object, and the first is still registered
        // when the second is added.
        MemoryFont file(collection);
        std::vector<Bytes> downloads;
        for (std::uint32_t index = 0; index < collection.faces.size(); ++index) {
            FontInfo info{};
            ASSERT_TRUE(file.registerFace(index, info)) << "face " << index << " error " << tovanttlib_GetLastError();
            // The builder of the same face, written as a file of its own, gives the reference.
            // Offsets differ between the two files, so equal downloads show that the face's
            // offsets were followed correctly.
            MemoryFont alone(collection.faces[index]);
            const std::uint8_t aloneHandle = registered(alone);
            EXPECT_EQ(info.mapping, 590u);
            EXPECT_EQ(mappedCodes(info.fontHandle), mappedCodes(aloneHandle)) << "face " << index;
            const Bytes expected = wholeFont(aloneHandle);
            downloads.push_back(wholeFont(info.fontHandle));
            EXPECT_EQ(downloads.back(), expected) << "face " << index << ": " << firstDifference(downloads.back(), expected);
        }
        // Without this, a pair of identical faces would let the test pass even if the face index
        // were ignored.
        EXPECT_NE(downloads[0], downloads[1]);
    }
}

TEST_F(Collections, FacesShareTheOutlinesAndKeepTheirOwnCharacterMaps) {
    MemoryFont file(twoFaceCollection());
    FontInfo first{}, second{};
    ASSERT_TRUE(file.registerFace(0, first));
    ASSERT_TRUE(file.registerFace(1, second));
    const FontRecord& a = *recordOf(first.fontHandle);
    const FontRecord& b = *recordOf(second.fontHandle);
    // Offsets are compared because equal contents would not prove sharing; two copies of one table
    // would have different offsets.
    EXPECT_EQ(a.tables.glyf.offset, b.tables.glyf.offset);
    EXPECT_EQ(a.tables.loca.offset, b.tables.loca.offset);
    EXPECT_NE(a.tables.cmap.offset, b.tables.cmap.offset);
    EXPECT_EQ(mappedCodes(first.fontHandle), (std::vector<std::uint16_t>{0x41, 0x42, 0x43}));
    EXPECT_EQ(mappedCodes(second.fontHandle), (std::vector<std::uint16_t>{0x58, 0x59}));

    // Each face sends its own codes with the shared glyphs it maps them to.
    CapturedStream s;
    // The range spans codes of both faces, but 0x41 to 0x43 belong to the first and must not turn
    // up in the download of the second.
    ASSERT_TRUE(tovanttlib_DownloadCharacter(s, second.fontHandle, "Second", 0x41, 0x5A));
    EXPECT_EQ(codesAndGlyphs(s.written()), (std::vector<std::pair<std::uint16_t, std::uint16_t>>{{0x58, 2}, {0x59, 3}}));
}

TEST_F(Collections, RegisterFontTakesTheFirstFace) {
    MemoryFont file(twoFaceCollection());
    FontInfo viaFont{}, viaFace{};
    ASSERT_TRUE(file.registerFont(viaFont));
    ASSERT_TRUE(file.registerFace(0, viaFace));
    EXPECT_EQ(mappedCodes(viaFont.fontHandle), (std::vector<std::uint16_t>{0x41, 0x42, 0x43}));
    // Two registrations of one face have separate handles, and their downloads still have to match
    // byte for byte.
    EXPECT_EQ(wholeFont(viaFont.fontHandle), wholeFont(viaFace.fontHandle));
}

TEST_F(Collections, FaceCountNeedsNoInitialisationAndRegistersNothing) {
    CollectionBuilder three = twoFaceCollection(0x00020000);
    // A third face makes the count differ from that of the plain two-face collection, so a fixed
    // answer of 2 would fail.
    three.faces.push_back(sharedOutlineFace(0x30, 0x39, 1, -100));
    struct Case {
        std::string name;
        Bytes bytes;
        std::uint32_t count;
    };
    const std::vector<Case> cases = {
        {"single font", minimalFont().build(), 1},
        {"file of four bytes", {0x00, 0x01, 0x00, 0x00}, 1},
        {"collection of two faces", twoFaceCollection().build(), 2},
        {"collection 2.0 of three faces", three.build(), 3},
    };
    const std::uint8_t handlesBefore = libraryState.handleCounter;
    // The cases run once with the library initialised and once after it was terminated, and the
    // answers have to be the same.
    for (const bool initialised : {true, false}) {
        if (!initialised) {
            ASSERT_TRUE(tovanttlib_Terminate());
        }
        for (const Case& c : cases) {
            MemoryFont file(c.bytes);
            // None of the cases expects 0xDEAD, so a call that reports success without storing a
            // count is noticed.
            std::uint32_t count = 0xDEAD;
            EXPECT_TRUE(file.faceCount(count)) << c.name << " error " << tovanttlib_GetLastError();
            EXPECT_EQ(count, c.count) << c.name;
        }
    }
    EXPECT_EQ(libraryState.handleCounter, handlesBefore);
    // Counting the faces may not allocate at all, neither before nor after the library was
    // terminated.
    EXPECT_EQ(Ledger::allocations, 0);
    // The loop ended with the library terminated; this puts it back into the state in which the
    // test found it.
    ASSERT_TRUE(tovanttlib_Initialize(Ledger::alloc, Ledger::free));
}

TEST_F(Collections, FaceCountRefusesMissingCallbacksAndCount) {
    MemoryFont file(twoFaceCollection());
    std::uint32_t count = 0;
    EXPECT_FALSE(tovanttlib_GetFaceCount(nullptr, MemoryFont::read, &file, &count));
    EXPECT_EQ(tovanttlib_GetLastError(), EInvalidFontAccess);
    EXPECT_FALSE(tovanttlib_GetFaceCount(MemoryFont::seek, nullptr, &file, &count));
    EXPECT_EQ(tovanttlib_GetLastError(), EInvalidFontAccess);
    EXPECT_FALSE(tovanttlib_GetFaceCount(MemoryFont::seek, MemoryFont::read, &file, nullptr));
    EXPECT_EQ(tovanttlib_GetLastError(), EInvalidFontInfoPointer);
    // Pointers are checked before the file is touched, so not one callback may have run.
    EXPECT_EQ(file.seeks + file.reads, 0);
}

// A broken collection, the face asked for, and the codes of the count and of the
// registration (0: the count succeeds). `handleUsed`: the refusal comes after the record
// was made, when the face's own tables are read.
struct Refusal {
    std::string name;
    std::function<void(Bytes&)> change;
    std::uint32_t faceIndex;
    int countError;
    int registerError;
    bool handleUsed = false;
};

void setFaceOffset(Bytes& file, std::size_t index, std::uint32_t offset) {
    poke32(file, CollectionBuilder::faceOffsetAt(index), offset);
}

std::vector<Refusal> refusals() {
    // A collection header has its version at byte 4, the face count at 8 and one 4-byte offset per
    // face from byte 12. Two faces end at 20, so 18 bytes cut the second offset in half. A count
    // of 0xFFFFFFFF would put the offsets beyond 2^32 and is refused as invalid, whereas a count
    // that merely exceeds the file ends in a read error.
    return {
        {"face index equal to the count", [](Bytes&) {}, 2, 0, EInvalidFont},
        {"face index 0xFFFFFFFF", [](Bytes&) {}, 0xFFFFFFFF, 0, EInvalidFont},
        {"face 1 of a single font", [](Bytes& f) { f = minimalFont().build(); }, 1, 0, EInvalidFont},
        {"collection version 3.0", [](Bytes& f) { poke32(f, 4, 0x00030000); }, 0, EInvalidFont, EInvalidFont},
        {"collection version 1.1", [](Bytes& f) { poke32(f, 4, 0x00011000); }, 0, EInvalidFont, EInvalidFont},
        {"face count 0", [](Bytes& f) { poke32(f, 8, 0); }, 0, EInvalidFont, EInvalidFont},
        {"offsets running past the file", [](Bytes& f) { poke32(f, 8, static_cast<std::uint32_t>(f.size() / 4)); }, 0,
         EReadError, EReadError},
        {"offsets beyond 32-bit positions", [](Bytes& f) { poke32(f, 8, 0xFFFFFFFF); }, 0, EInvalidFont, EInvalidFont},
        {"file ending inside the header", [](Bytes& f) { f.resize(10); }, 0, EReadError, EReadError},
        {"file ending inside the offsets", [](Bytes& f) { f.resize(18); }, 0, EReadError, EReadError},
        {"face offset at the end of the file",
         [](Bytes& f) { setFaceOffset(f, 1, static_cast<std::uint32_t>(f.size())); }, 1, 0, EReadError},
        {"face offset far past the end", [](Bytes& f) { setFaceOffset(f, 1, 0xFFFFFFFE); }, 1, 0, EReadError},
        {"face offset at the collection's own header", [](Bytes& f) { setFaceOffset(f, 1, 0); }, 1, 0, EInvalidFont},
        {"face offset at another collection header",
         [](Bytes& f) {
             // These 20 bytes are the whole header: 12 plus two offsets of 4. Appended to the
             // file, they make face 0 lead to a collection where a font is required.
             const Bytes header(f.begin(), f.begin() + 20);
             setFaceOffset(f, 0, static_cast<std::uint32_t>(f.size()));
             f.insert(f.end(), header.begin(), header.end());
         },
         0, 0, EInvalidFont},
        {"face directory running past the end",
         [](Bytes& f) {
             // The offset is taken before the insert, while the size of the file is still the
             // position at which the new bytes will start.
             setFaceOffset(f, 1, static_cast<std::uint32_t>(f.size()));
             // A readable font header of 12 bytes that claims 10 tables, with nothing behind it.
             // The start of the face is accepted, and only reading the directory fails, which is
             // why a handle has been used up.
             f.insert(f.end(), {0x00, 0x01, 0x00, 0x00, 0x00, 0x0A, 0, 0, 0, 0, 0, 0});
         },
         1, 0, EReadError, true},
    };
}

TEST_F(Collections, RefusesEachBrokenHeaderWithItsCodeAndNoReadOutsideTheFile) {
    for (const Refusal& c : refusals()) {
        Bytes bytes = twoFaceCollection().build();
        c.change(bytes);
        MemoryFont file(bytes);
        std::uint32_t count = 0;
        // A count can succeed where the registration below fails, because a bad face index or face
        // offset does not matter for counting.
        EXPECT_EQ(file.faceCount(count), c.countError == 0) << c.name;
        if (c.countError != 0) {
            EXPECT_EQ(tovanttlib_GetLastError(), c.countError) << c.name;
        }

        // Taken after the count and before the registration, so that a change in the counter can
        // come only from the registration.
        const std::uint8_t handlesBefore = libraryState.handleCounter;
        // Values no successful call would leave by chance: after a refusal the handle must still
        // be 0xEE, so the caller's structure was not filled in.
        FontInfo info{0xEE, 0xEEEE};
        EXPECT_FALSE(file.registerFace(c.faceIndex, info)) << c.name;
        EXPECT_EQ(tovanttlib_GetLastError(), c.registerError) << c.name;
        EXPECT_EQ(libraryState.handleCounter, handlesBefore + (c.handleUsed ? 1 : 0)) << c.name;
        EXPECT_EQ(info.fontHandle, 0xEE) << c.name;
        EXPECT_EQ(libraryState.fontList, nullptr) << c.name;
    }
}

TEST_F(Collections, ASeekOrReadFailingInTheHeaderIsReported) {
    // The fault number counts calls from 0, so the first four seeks and then the first four reads
    // fail one at a time, each on a new file object whose counters start again.
    for (int fault = 0; fault < 4; ++fault) {
        MemoryFont seekFails(twoFaceCollection());
        seekFails.failSeekAt = fault;
        FontInfo info{};
        EXPECT_FALSE(seekFails.registerFace(1, info)) << "seek " << fault;
        EXPECT_EQ(tovanttlib_GetLastError(), ESeekError) << "seek " << fault;

        MemoryFont readFails(twoFaceCollection());
        readFails.failReadAt = fault;
        // Face 1 is asked for so that the header has to be read as far as the second offset.
        EXPECT_FALSE(readFails.registerFace(1, info)) << "read " << fault;
        EXPECT_EQ(tovanttlib_GetLastError(), EReadError) << "read " << fault;
    }
}

}  // namespace
}  // namespace tovan::testing
