// The pie of a report table as geometry, apart from any way of drawing it: which entries get a
// slice of their own and what "the rest" gathers, each slice's share in percent, the angles the
// slices span, their colours, where the pie lies in its picture and where its labels go. The SVG
// writer of the chart service and the Windows window both draw from it, so the two pies agree.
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

// The values a table's pie is drawn from: each slice's share with two decimals, exactly as the
// chart request carries it, so that a pie drawn from the slices splits as the chart image does.
std::vector<double> PieSliceValues(std::span<const PieSlice> slices);

// The labels' font size in a picture this high.
double PieLabelFontSize(double height);

struct PiePoint {
    double x, y;
};

// Where the pie lies in a picture: its centre, its horizontal and vertical radii and, for a
// three-dimensional pie, the depth of its side wall (0 for a flat one).
struct PieShape {
    double cx, cy, rx, ry, depth;

    // The point of the rim at angle, lowered by lift (the wall lies below the rim).
    PiePoint OnRim(double angle, double lift = 0) const;
};

// The pie in a width x height picture with margin free above and below. A three-dimensional pie
// is a tilted ellipse with a wall; both kinds take at most a fifth of the width as radius, so
// that the labels have room on both sides.
PieShape PieShapeIn(double width, double height, double margin, bool threeD);

// Where one slice's label goes: a leader line from the slice to an elbow and on to the text.
struct PieLabelSpot {
    std::size_t slice;
    PiePoint anchor;  // on the slice's rim (on its wall in the front half)
    double elbowX;    // where the leader line turns towards the text
    double y;         // the centre line of the text
    bool right;       // right of the pie: the text starts at textX; left: it ends there
    double textX;
    double maxWidth;  // the room the text has up to the picture's edge
};

// The labels of the slices with labelled[i] set, bounds as PieSliceBounds gives them: first
// those right of the pie, then those left of it, each side from top to bottom, moved apart so
// that no two lines of text overlap where the picture has room.
std::vector<PieLabelSpot> PlacePieLabels(const PieShape& shape, std::span<const double> bounds,
                                         const std::vector<bool>& labelled, double fontSize,
                                         double width, double height);

}  // namespace vesmar
