#pragma once
// The towns' harbour seam as the ships answer it (connected when the components start).

class ITownHarbour;

ITownHarbour& GetTownHarbourSeam();
