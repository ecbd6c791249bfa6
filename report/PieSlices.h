// The pie of a report table as geometry, apart from any way of drawing it: which entries get a
// slice of their own and what "the rest" gathers, each slice's share in percent, the angles the
// slices span and their colours. The SVG writer of the chart service draws from it, and a native
// window can draw the same pie.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "report/ReportEntry.h"

namespace vesmar {

// A pie shows this many entries on slices of their own and gathers the others into one.
inline constexpr std::size_t kPieEntrySlices = 8;

struct PieSlice {
    std::u16string_view key;  // the entry's key (pointing where the row's does); empty for the rest
    std::int64_t seconds = 0;  // the entry's seconds, or what the rest gathers
    double percent = 0;        // the share of the table's total, as the chart query carries it
    bool rest = false;         // the slice of every entry after the eighth
};

// The slices of a table whose rows come longest first and sum to total. The shares are computed
// in the single and double precision steps the chart has always used, so that the same table
// always yields the same pie; a total of 0 gives shares of 0.
std::vector<PieSlice> PieSlices(std::span<const ReportEntry> rows, std::int64_t total);

// A slice's label as a person reads it: "key(3 min)", or "Others(1 hour 2 min)" for the rest.
std::u16string PieSliceLabel(const PieSlice& slice);

// Slices run clockwise from twelve o'clock: with screen y growing downwards, angles grow from
// -pi/2.
inline constexpr double kPieStartAngle = -3.14159265358979323846 / 2;

// The angles between the slices of a pie of these values (finite, not negative): values.size()
// + 1 bounds from kPieStartAngle to a full turn after it, slice i spanning bounds[i] to
// bounds[i + 1]. Empty when the values sum to nothing: the pie is empty.
std::vector<double> PieSliceBounds(std::span<const double> values);

struct PieColour {
    int r, g, b;
};

// The colour of slice i: a fixed palette, then hues a golden angle apart.
PieColour PieSliceColour(std::size_t slice);

// The side wall of a three-dimensional pie: its slice's colour, darker.
PieColour PieWallColour(PieColour top);

}  // namespace vesmar
