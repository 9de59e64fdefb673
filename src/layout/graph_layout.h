#pragma once
// A directed graph laid out by Graphviz's dot engine: boxes of given sizes,
// an arrow per edge with a label of given size beside it, the ranks from top
// to bottom (from left to right, Graphviz 2.42 lays a state's loops' labels
// over other labels). The sizes and every
// coordinate out are in logical pixels, x to the right and y downwards, the
// top left corner of everything laid out at (0, 0).
//
// Graphviz keeps its state in the process, not in the context a layout is
// made in: layouts are made one at a time, whichever thread asks.
#include <string>
#include <vector>

struct TLayoutPoint {
  double X = 0, Y = 0;
  bool operator==(const TLayoutPoint &) const = default;
};

struct TLayoutSize {
  double Width = 0, Height = 0;
  bool operator==(const TLayoutSize &) const = default;
};

struct TLayoutRect {
  double X = 0, Y = 0, Width = 0, Height = 0;
  double Right() const { return X + Width; }
  double Bottom() const { return Y + Height; }
  TLayoutPoint Centre() const { return {X + Width / 2, Y + Height / 2}; }
  // Shares more than an edge with the other rectangle (lines of a label
  // stacked one on the next do not overlap, whatever the rounding).
  bool Overlaps(const TLayoutRect &other) const {
    constexpr double edge = 1e-6;
    return X + edge < other.Right() && other.X + edge < Right() && Y + edge < other.Bottom() &&
           other.Y + edge < Bottom();
  }
  bool operator==(const TLayoutRect &) const = default;
};

struct TLayoutGraph {
  struct TEdge {
    int From = 0, To = 0;  // nodes; the same for a loop
    TLayoutSize Label;     // 0 x 0: no label
  };
  std::vector<TLayoutSize> Nodes;
  std::vector<TEdge> Edges;
  // The least room between the ranks, Graphviz's ranksep (dot halves it in
  // a graph with labels, which stand in ranks of their own).
  double RankGap = 25;
};

struct TLayoutEdge {
  // A cubic Bezier spline: its start, then three points per piece (two
  // control points and the end). It ends at the base of the arrowhead.
  std::vector<TLayoutPoint> Curve;
  TLayoutPoint Tip;   // where the arrowhead points to
  TLayoutRect Label;  // where the label stands (0 x 0 without one)
  bool operator==(const TLayoutEdge &) const = default;
};

struct TGraphLayout {
  bool Ok = false;    // false: Graphviz could not lay the graph out (Error says why)
  std::string Error;
  TLayoutSize Size;   // what everything takes, from (0, 0)
  std::vector<TLayoutRect> Nodes;  // in the order of the graph's nodes
  std::vector<TLayoutEdge> Edges;  // in the order of its edges
  bool operator==(const TGraphLayout &) const = default;
};

// Lays the graph out with the dot engine. The same graph gets the same
// layout, to the bit, whatever was laid out before and on whatever thread.
TGraphLayout LayOutWithDot(const TLayoutGraph &graph);
