// Fault names and the one-line description of a fault.
#include "jobreader/errors.h"

#include <utility>

namespace tovan {

namespace {

// Looked up by value, so the order of the entries is free. A new JobFault needs an entry here, or
// faultName calls it unknown.
constexpr std::pair<JobFault, std::string_view> faultNames[] = {
    {JobFault::none, "no fault"},
    {JobFault::brokenEnvelope, "broken job-language envelope"},
    {JobFault::brokenHeaderLine, "broken stream header line"},
    {JobFault::unknownTag, "unknown tag"},
    {JobFault::undefinedOperator, "undefined operator code"},
    {JobFault::undefinedAttribute, "undefined attribute id"},
    {JobFault::valueCutOff, "token cut off by the end of the job"},
    {JobFault::badArrayCount, "array without its count token"},
    {JobFault::attributeWithoutValue, "attribute token without a value"},
    {JobFault::valuesWithoutOperator, "values with no operator after them"},
    {JobFault::dataWithoutOperator, "data with no operator before it"},
    {JobFault::dataPastEnd, "embedded data past the end of the job"},
    {JobFault::missingClosingEscape, "job without its closing escape"},
    {JobFault::bytesAfterClosingEscape, "bytes after the closing escape"},
    {JobFault::badFontHeader, "malformed font header"},
    {JobFault::badCharacterRecord, "malformed character record"},
    {JobFault::badDownloadOrder, "font data out of order"},
    {JobFault::cannotRebuildFont, "font cannot be rebuilt"},
};

}  // namespace

// The view returned refers to a string literal, so it stays valid for the whole run.
std::string_view faultName(JobFault fault) {
    for (const auto& [f, name] : faultNames) {
        if (f == fault) return name;
    }
    return "unknown fault";
}

// Found and expected are each left out when empty. A record whose byte 0 is 3 gives "offset 0:
// malformed character record (found 3); expected 1 in record byte 0". The offset is printed as it
// stands, so whether it counts from the job or the record depends on which decoder filled the
// error.
std::string describe(const JobError& error) {
    std::string line = "offset " + std::to_string(error.offset) + ": " + std::string(faultName(error.fault));
    if (!error.found.empty()) line += " (found " + error.found + ")";
    if (!error.expected.empty()) line += "; expected " + error.expected;
    return line;
}

}  // namespace tovan
