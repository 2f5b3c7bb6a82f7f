#pragma once
// The game's straight-line rule between two navigation cells, and the junction table
// that lets the game reject lines between blocks that can never see each other.
// The rule must match the game's own check bit for bit, or routes built from the
// generated node graph would be refused (or accepted) differently at run time.

#include "NavGrid.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace navgen {

// Walks the cells strictly between a and b the way the game does: the major axis in
// whole cells, the minor one in 16.16 fixed point starting at the cell's middle.
// `blocked(cell, previousCell)` gets the cell of the current position and the cell of
// the previous position on the same major-axis line; the walk stops (false) as soon
// as it answers true.
namespace detail {
template <bool Steep, class F>
bool WalkSteps(int major, int32_t minor, int step, int32_t s, int n, F& blocked)
{
    auto cell = [](int maj, int32_t min) { return Steep ? SCell{min >> 16, maj} : SCell{maj, min >> 16}; };
    for (int i = 1; i < n; ++i) {
        major += step;
        minor += s;
        if (blocked(cell(major, minor), cell(major, minor - s)))
            return false;
    }
    return true;
}
} // namespace detail

template <class F>
bool WalkLine(SCell a, SCell b, F&& blocked)
{
    const int dx = b.x - a.x, dy = b.y - a.y;
    const bool steep = std::abs(dx) < std::abs(dy);
    const int n = steep ? std::abs(dy) : std::abs(dx);
    if (n < 2)
        return true; // no cell lies strictly between the ends
    const int32_t s = int32_t((steep ? dx : dy) * 65536) / n; // truncates toward zero
    const int step = (steep ? dy : dx) > 0 ? 1 : -1;
    const int32_t minor = (steep ? a.x : a.y) * 65536 + 0x8000;
    return steep ? detail::WalkSteps<true>(a.y, minor, step, s, n, blocked)
                 : detail::WalkSteps<false>(a.x, minor, step, s, n, blocked);
}

class CJunctionTable {
public:
    CJunctionTable() = default;
    // All bits clear; blocks of (1 << shift) cells square.
    CJunctionTable(int cols, int rows, int shift = 6);
    // The table the game assumes when the file is missing: every bit set.
    static CJunctionTable AllOpen(int width, int height, int shift = 6);

    int Cols() const { return m_Cols; }
    int Rows() const { return m_Rows; }
    int Stride() const { return m_Stride; }
    int Blocks() const { return m_Cols * m_Rows; }
    int BlockOf(SCell c) const { return m_Cols * (c.y >> m_Shift) + (c.x >> m_Shift); }
    bool MaySee(int blockA, int blockB) const
    {
        return (m_Bits[size_t(blockA) * m_Stride + (blockB >> 3)] >> (blockB & 7)) & 1;
    }
    bool MaySee(SCell a, SCell b) const { return MaySee(BlockOf(a), BlockOf(b)); }
    void Set(int blockA, int blockB, bool open);
    const std::vector<uint8_t>& Bytes() const { return m_Bits; }

private:
    int m_Cols = 0;
    int m_Rows = 0;
    int m_Stride = 0;
    int m_Shift = 6;
    std::vector<uint8_t> m_Bits;
};

// Steps 3 to 6 of the rule: a step is blocked only when both cells it touches are land.
bool IsLineFreeRaw(const CNavGrid& grid, SCell a, SCell b);
// The whole rule, junction bit included.
bool IsLineFree(const CNavGrid& grid, const CJunctionTable& junctions, SCell a, SCell b);
// Stricter test for graph edges: in both directions every step's own cell is water, and
// so are the `margin` cells on either side of it across the line, so that a ship
// following the edge never crosses land even where the game rounds a corner off it.
bool IsLineClear(const CNavGrid& grid, SCell a, SCell b, int margin = 0);

struct SJunctionStats {
    int64_t pairsOpen = 0;
    int64_t pairsClosed = 0;
    int64_t pairsOverBudget = 0; // left open because the proof search gave up
};

// Sets the bit of blocks (A, B) unless no line from a water cell of A to a water cell of
// B can pass the rule (the game only ever tests lines between water cells: it snaps
// both ends to the sea first, and nodes lie at sea). Neighbouring blocks and a block
// with itself are always open, since lines between touching cells are always free.
// A pair whose proof takes more than `budget` steps stays open, so a bit is never
// wrongly clear.
CJunctionTable BuildJunctionTable(const CNavGrid& grid, int shift, int budget, int threads, SJunctionStats* stats);

} // namespace navgen
