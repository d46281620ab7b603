// Parsing the page-numbered output name and filling in a page number.
#include "tovanview/outputname.h"

namespace tovan {

namespace {

// Splits an output name once into the text before and after its page number, then builds each
// page's name by joining the parts around the digits. The parser walks the text with one index,
// copying plain characters and reading each '%' as an escape or a conversion.
bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool parseOutputName(std::string_view text, OutputName& name, std::string& message) {
    name = OutputName{};
    // Plain text goes wherever this points: to before until a conversion is found, to after from
    // then on.
    std::string* part = &name.before;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            *part += text[i];
            continue;
        }
        const std::size_t start = i++;
        if (i < text.size() && text[i] == '%') {
            *part += '%';
            continue;
        }
        bool zeroFill = false;
        if (i < text.size() && text[i] == '0') zeroFill = true, ++i;
        // Reading stops once the width passes the limit, so a long run of digits cannot overflow
        // it: "%100d" stops at 100 and is refused below.
        unsigned width = 0;
        while (i < text.size() && digit(text[i]) && width <= maxNumberWidth) width = width * 10 + (text[i++] - '0');
        const bool conversion = i < text.size() && (text[i] == 'd' || text[i] == 'i' || text[i] == 'u');
        if (!conversion || width > maxNumberWidth) {
            // The quoted piece runs through the character that broke the form, or to the end of
            // the text when the name ends too soon.
            const std::size_t end = i < text.size() ? i + 1 : text.size();
            message = "the output name can hold one page number such as %d or %03d (width up to " +
                      std::to_string(maxNumberWidth) + "), not \"" + std::string(text.substr(start, end - start)) +
                      "\"";
            return false;
        }
        if (name.numbered) {
            message = "the output name holds more than one page number";
            return false;
        }
        name.numbered = true;
        name.zeroFill = zeroFill;
        name.width = static_cast<std::uint8_t>(width);
        part = &name.after;
    }
    return true;
}

std::string outputNameOf(const OutputName& name, std::uint32_t number) {
    if (!name.numbered) return name.before;
    std::string digits = std::to_string(number);
    // Width is a minimum: with "%03d" page 7 becomes "007", while page 1234 keeps its four digits.
    // The comparison also keeps the subtraction from wrapping.
    if (digits.size() < name.width) digits.insert(0, name.width - digits.size(), name.zeroFill ? '0' : ' ');
    return name.before + digits + name.after;
}

}  // namespace tovan
