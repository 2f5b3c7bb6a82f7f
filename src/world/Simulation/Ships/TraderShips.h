#pragma once
// The traders' ship seam as the ships answer it (connected when the components start).

class ITraderShips;

ITraderShips& GetTraderShipsSeam();
