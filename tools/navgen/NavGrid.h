#pragma once
// The navigation grid the generator works on: one byte per cell (1 = land), with the
// queries that the line rule, the junction builder and the node planner need.

#include <cstdint>
#include <vector>

namespace navgen {

struct SCell {
    int x = 0;
    int y = 0;
    bool operator==(const SCell&) const = default;
};

class CNavGrid {
public:
    CNavGrid() = default;
    CNavGrid(int width, int height); // all water
    CNavGrid(int width, int height, std::vector<uint8_t> land);

    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_Width && y < m_Height; }
    bool IsLand(int x, int y) const { return m_Land[Index(x, y)] != 0; }
    bool IsLand(SCell c) const { return IsLand(c.x, c.y); }
    bool IsWater(SCell c) const { return Inside(c.x, c.y) && !IsLand(c); }
    void SetLand(int x, int y, bool land);
    int Index(int x, int y) const { return y * m_Width + x; }
    const std::vector<uint8_t>& Cells() const { return m_Land; }

    // Water that a ship cannot reach from the seed becomes land. A ship needs a square
    // of `passage` x `passage` water cells wherever it is; its squares link when they
    // overlap or touch at a corner, so with passage 1 this is plain 8-connectivity and
    // with 2 lagoons behind gaps one cell wide drop out. A body of water that holds at
    // least `keepArea` cells of such squares stays, together with the narrowest way
    // (by 8-connected water) that links it to the sea: a great lake behind a strait is
    // a destination, a lagoon behind a sand bar is not.
    // Returns the number of cells that changed.
    int FillUnreachable(SCell seed, int passage = 1, int keepArea = 0);

    // Span queries over a clamped range (an empty range is not all land); BuildSpanIndex
    // must follow any edit.
    void BuildSpanIndex();
    bool RowAllLand(int y, int x0, int x1) const;
    bool ColAllLand(int x, int y0, int y1) const;
    // Water cells in the rectangle (inclusive, clamped).
    int64_t WaterIn(int x0, int y0, int x1, int y1) const;

    // Euclidean distance of every cell to the nearest land cell (0 on land); the chart
    // edge is open sea, so cells outside never count as land.
    std::vector<float> Clearance() const;

    // Water cell with a land cell among its eight neighbours.
    bool IsCoastalWater(SCell c) const;

private:
    int m_Width = 0;
    int m_Height = 0;
    std::vector<uint8_t> m_Land;
    std::vector<int64_t> m_WaterSum; // (width + 1) x (height + 1), summed-area table
};

} // namespace navgen
