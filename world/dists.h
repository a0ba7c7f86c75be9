// Distances and crossings of points and segments in the plane, in map units.
#pragma once

double Dist2PP(double x1, double y1, double x2, double y2);
// Squared distance from P to the segment AB.
double Dist2PS(double px, double py, double ax, double ay, double bx, double by);
// Squared distance between the segments AB and CD; 0 when they cross.
double Dist2SS(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy);
// True when AB and CD cross each other clearly: a crossing that depends on less than 0.1 of cross
// product (touching ends, nearly collinear segments) does not count.
bool SegmentsCross(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy);
// Dist2SS, or 100 at once when the segments lie more than 10 units apart along x or along y.
double Dist2SSNear(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy);
double MinDouble(double a, double b);
