// The chart pages of a job as a reader finds them: which block each chart shows, the page
// it stands on and its quarter, and the cells its marks fill; and the pages a run must
// print for a set of charted blocks.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "jobreader/planefont.h"
#include "support/job_records.h"

namespace tovan::testing {

using MarkBox = std::array<int, 4>;  // left, top, right, bottom

struct ReadChart {
    unsigned block = 0;
    std::size_t page = 0;  // counted from 0
    int originX = 0, originY = 0;
    std::vector<MarkBox> marks;  // the boxes drawn after the chart's code rows
};

// The charts in the order they are drawn; a box counts as a mark once a code row of its
// chart has been drawn (the grid comes before the rows). A chart's block is that of its
// first code in the plane of the chart font it selects.
inline std::vector<ReadChart> chartsOf(const std::vector<ReadOperator>& operators) {
    std::vector<ReadChart> charts;
    std::size_t pages = 0;
    bool rowsDrawn = false;
    unsigned plane = 0;
    for (const ReadOperator& op : operators) {
        // The chart font: any font but the labels' (mapping 277).
        if (op.code == 0x6F && op.find(0xAA) != nullptr && op.find(0xAA)->numbers.at(0) != 277) {
            const auto& name = op.find(0xA8)->numbers;
            plane = planeOfFontName(std::string(name.begin(), name.end()));
        }
        if (op.code == 0x43) ++pages;
        if (op.code == 0x74) {
            charts.push_back({0, pages - 1, 0, 0, {}});
            rowsDrawn = false;
        }
        if (charts.empty()) continue;
        ReadChart& chart = charts.back();
        if (op.code == 0x75) {
            chart.originX = static_cast<int>(op.find(0x2A)->numbers.at(0));
            chart.originY = static_cast<int>(op.find(0x2A)->numbers.at(1));
        }
        // A code row: its 16 codes as a 16-bit array.
        if (op.code == 0xA8 && op.find(0xAB) != nullptr && op.find(0xAB)->tag == 0xC9) {
            if (!rowsDrawn) chart.block = plane << 8 | static_cast<unsigned>(op.find(0xAB)->numbers.at(0)) / 256;
            rowsDrawn = true;
        }
        if (op.code == 0xA0 && rowsDrawn) {
            const auto& n = op.find(0x42)->numbers;
            chart.marks.push_back({static_cast<int>(n.at(0)), static_cast<int>(n.at(1)), static_cast<int>(n.at(2)),
                                   static_cast<int>(n.at(3))});
        }
    }
    return charts;
}

inline std::vector<unsigned> blocksOf(const std::vector<ReadChart>& charts) {
    std::vector<unsigned> blocks;
    for (const ReadChart& chart : charts) blocks.push_back(chart.block);
    return blocks;
}

// The pages as text: "B" where one begins, each chart's origin, "E" where it ends.
inline std::string pageStructureOf(const std::vector<ReadOperator>& operators) {
    std::string out;
    for (const ReadOperator& op : operators) {
        if (op.code == 0x43) out += "B ";
        if (op.code == 0x44) out += "E ";
        if (op.code == 0x75) {
            const auto& n = op.find(0x2A)->numbers;
            out += std::to_string(static_cast<int>(n.at(0))) + "," + std::to_string(static_cast<int>(n.at(1))) + " ";
        }
    }
    return out;
}

// The pages a run must print for these charted blocks: one page each, or in 4-up mode
// one page per group of four that has any, with each block in the quarter of its number.
inline std::string expectedPageStructure(const std::vector<unsigned>& blocks, bool fourUp) {
    static const char* const quarters[] = {"100,100 ", "2400,100 ", "100,3150 ", "2400,3150 "};
    std::string out;
    if (!fourUp) {
        for (std::size_t i = 0; i < blocks.size(); ++i) out += "B 100,100 E ";
        return out;
    }
    std::map<unsigned, std::string> groups;
    for (const unsigned block : blocks) groups[block / 4] += quarters[block % 4];
    for (const auto& [group, origins] : groups) out += "B " + origins + "E ";
    return out;
}

// The inside of a cell, between its grid lines: the code area's left border ends at 901,
// column line i spans 1110 + 217i to 1118 + 217i, row line j 1422 + 236j to 1430 + 236j.
inline MarkBox cellInside(unsigned column, unsigned row) {
    const int left = 901 + 217 * static_cast<int>(column);
    const int top = 1430 + 236 * static_cast<int>(row);
    return {left, top, left + 209, top + 228};
}

// The codes of the cells a chart's marks stand in. Every box must lie inside one cell
// with room to spare on all four sides, and every marked cell must hold the same shape.
inline std::set<unsigned> markedCodesOf(const ReadChart& chart) {
    std::map<unsigned, std::vector<MarkBox>> byCell;  // relative to the cell's inside
    for (const MarkBox& box : chart.marks) {
        bool placed = false;
        for (unsigned cell = 0; cell < 256 && !placed; ++cell) {
            const MarkBox inside = cellInside(cell % 16, cell / 16);
            if (box[0] > inside[0] && box[1] > inside[1] && box[2] < inside[2] && box[3] < inside[3] && box[0] < box[2] &&
                box[1] < box[3]) {
                byCell[cell].push_back({box[0] - inside[0], box[1] - inside[1], box[2] - inside[0], box[3] - inside[1]});
                placed = true;
            }
        }
        EXPECT_TRUE(placed) << "block " << chart.block << ": box " << box[0] << "," << box[1] << "," << box[2] << ","
                            << box[3] << " is not clear inside a cell";
    }
    std::set<unsigned> codes;
    for (const auto& [cell, shape] : byCell) {
        EXPECT_EQ(shape, byCell.begin()->second) << "block " << chart.block << ", cell " << cell;
        codes.insert(chart.block * 256 + cell);
    }
    return codes;
}

}  // namespace tovan::testing
