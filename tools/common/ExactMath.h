#pragma once
// Sine, cosine and arc tangent of our own, from additions, multiplications, divisions and
// square roots only (each correctly rounded): the content generators give the same bytes
// whatever C library they run on.

constexpr double kPi = 3.14159265358979323846;

double Sin(double radians);
double Cos(double radians);
// The angle of (x, y) in -pi .. pi, as atan2(y, x).
double Atan2(double y, double x);
