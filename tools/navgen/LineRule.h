#pragma once
// The junction table that lets the game reject lines between blocks that can never see
// each other, and the generator's stricter line test for graph edges. Both walk lines the
// way the game's own line rule does (Simulation/Map/NavLine.h).

#include "NavGrid.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace navgen {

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
    int Shift() const { return m_Shift; }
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

// Stricter test for graph edges than the game's line rule (CNavData::IsLineFree, which the
// generator uses as it is): in both directions every step's own cell is water, and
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
