// The listing. A font header's operators are held back until endFontHeader, so that each
// piece can be shown with the part of the decoded header it carries.
#include "tovandump/listing.h"

#include <cstdio>
#include <string>

#include "tovandump/describe.h"

namespace tovan {

namespace {

// Takes the operators of a job one at a time and writes a line for each. Those of a font header
// wait in held_ until flushHeader can decode them together; character data is decoded at once, and
// other operators are printed as they come. The plane found at the start of a run of characters is
// kept for the characters that follow. Decoding errors are printed after the operators they
// concern and the first is kept, so finish must be called last, to print an unfinished header and
// return that error.
std::string offsetColumn(std::size_t offset) {
    char text[24];
    std::snprintf(text, sizeof text, "%9zu  ", offset);
    return text;
}

// The plane of the font an operator names, when it names a plane font (planefont.h).
std::uint8_t planeNamed(const Operator& op) {
    std::string name;
    return fontNameOf(op, name) ? planeOfFontName(name) : 0;
}

// What the header or characters of a plane font hold: "plane 1: U+10000 to U+1FFFF".
std::string planeNote(std::uint8_t plane) { return "plane " + std::to_string(plane) + ": " + planeCodeRange(plane); }

}  // namespace

void Listing::header(const StreamHeader& h) {
    std::string line;
    if (h.envelope) {
        line = offsetColumn(0) + "job-language escape, language switch line \"@QEM ENTER LANGUAGE=TOVAN\"\n";
    }
    line += offsetColumn(h.lineOffset) + "stream header line " + std::to_string(h.firstNumber) + ";" +
            std::to_string(h.secondNumber) + ", comment " + std::to_string(h.comment.size()) + " bytes";
    // The comment is wrapped as an array value so that describeValue does the quoting and
    // escaping.
    Value comment;
    comment.tag = 0xC8;
    comment.shape = ValueShape::array;
    comment.count = static_cast<std::uint32_t>(h.comment.size());
    comment.elements = h.comment;
    const std::string text = describeValue(comment, true);
    // The type name and count that describeValue puts first are dropped by starting at the opening
    // quote. If there is no quote, the line ends with the size alone.
    if (const auto quote = text.find('"'); quote != std::string::npos) line += " " + text.substr(quote);
    line += "\n";
    std::fputs(line.c_str(), out_);
}

void Listing::print(const Operator& op, const std::string& data, const std::string& note) {
    char code[8];
    std::snprintf(code, sizeof code, "0x%02x", op.code);
    std::string line = offsetColumn(op.offset) + code;
    if (const auto name = operatorName(op.code); !name.empty()) line += " " + std::string(name);
    for (const Attribute& a : op.attributes) {
        // Without an id there is no name to print and nothing to say how a byte array reads, so
        // its content decides.
        if (a.id == 0) {
            line += "  " + describeValue(a.value, full_);
            continue;
        }
        char id[8];
        std::snprintf(id, sizeof id, "0x%02x", a.id);
        line += "  " + std::string(id);
        if (const auto name = attributeName(a.id); !name.empty()) line += " " + std::string(name);
        line += "=" + describeValue(a.value, full_, byteArrayReading(a.id));
    }
    // The form is tested, not the size, so embedded data of zero length still shows as 0 bytes.
    if (op.dataForm != DataForm::none) {
        line += "  data " + std::to_string(op.data.size()) + " bytes";
        if (op.dataForm == DataForm::raw) line += " (raw)";
        if (!data.empty()) line += ": " + data;
    }
    if (!note.empty()) line += "  (" + note + ")";
    line += "\n";
    std::fputs(line.c_str(), out_);
}

void Listing::operation(const Operator& op) {
    // A second begin inside an open header does not clear the list; it is held like the other
    // operators, so none is lost.
    if (op.code == beginFontHeaderCode && !inHeader_) {
        inHeader_ = true;
        held_.clear();
    }
    if (inHeader_) {
        held_.push_back(op);
        if (op.code == endFontHeaderCode) flushHeader();
        return;
    }
    if (op.code == characterDataCode) {
        CharacterData character;
        CharacterRecord record;
        // A character that cannot be decoded still gets its operator line, followed by the reason,
        // and the listing goes on with the next operator.
        if (const JobError e = decodeCharacter(op, character, record)) {
            print(op, "");
            std::fprintf(out_, "! %s\n", describe(e).c_str());
            if (!error_) error_ = e;
            return;
        }
        char code[32];
        // The plane in hexadecimal goes before four digits of code: plane 1 with code 0xF600 gives
        // U+1F600. A record without a character code gets no U+ form.
        if (plane_ != 0 && character.code != noCharacterCode) {
            std::snprintf(code, sizeof code, "code 0x%04X (U+%X%04X), ", character.code, static_cast<unsigned>(plane_),
                          character.code);
        } else {
            std::snprintf(code, sizeof code, "code 0x%04X, ", character.code);
        }
        print(op, code + describeRecord(record));
        return;
    }
    if (op.code == beginCharactersCode) {
        // This is set for every font, also to 0, so that the plane of an earlier font does not
        // carry over.
        plane_ = planeNamed(op);
        print(op, "", plane_ != 0 ? planeNote(plane_) : "");
        return;
    }
    print(op, "");
}

// Decodes the held header and prints its operators, each piece with what it carries.
void Listing::flushHeader() {
    inHeader_ = false;
    std::vector<HeaderPiece> pieces;
    JobError e;
    for (const Operator& op : held_) {
        // After the first bad piece the others are passed over, which keeps that first error in e.
        if (op.code != fontHeaderDataCode || e) continue;
        HeaderPiece piece;
        e = headerPieceOf(op, piece);
        pieces.push_back(piece);
    }
    FontHeader header;
    if (!e) e = decodeFontHeader(pieces, header);
    std::size_t at = 0;
    for (const Operator& op : held_) {
        // The pieces are taken as one run of header bytes, with at as the position in it: pieces
        // of 500 and 300 bytes are described from 0 and from 500. If decoding failed, the
        // operators are still printed, but without descriptions.
        if (op.code == fontHeaderDataCode && !e) {
            print(op, describePiece(header, at, op.data.size(), full_));
            at += op.data.size();
        } else if (const std::uint8_t plane = op.code == beginFontHeaderCode ? planeNamed(op) : 0; plane != 0) {
            print(op, "", planeNote(plane));
        } else {
            print(op, "");
        }
    }
    if (e) {
        std::fprintf(out_, "! %s\n", describe(e).c_str());
        if (!error_) error_ = e;
    }
    held_.clear();
}

void Listing::closing(std::size_t offset) {
    std::fputs((offsetColumn(offset) + "job-language escape\n").c_str(), out_);
}

JobError Listing::finish() {
    if (inHeader_) {
        for (const Operator& op : held_) print(op, "");
        // The list cannot be empty here, since the operator that set inHeader_ was added in the
        // same call. The error is placed at that operator's offset.
        if (!error_) error_ = {JobFault::badDownloadOrder, held_.front().offset, {}, "an endFontHeader for this header"};
        held_.clear();
        inHeader_ = false;
    }
    return error_;
}

}  // namespace tovan
