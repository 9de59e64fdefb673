/*
 * Turns a graph of box and label sizes into drawable coordinates by building a Graphviz graph,
 * running dot on it and reading the result back. Run sets sizes in inches, copies the positions
 * out in Graphviz's points, then shifts and flips them into the caller's pixels, one pixel being
 * one point. LayOutWithDot is the way in and holds a process-wide mutex around the whole of Run.
 * Results keep the order of the input, so index i means the same node or edge on both sides.
 */
#include "layout/graph_layout.h"

#include <graphviz/gvc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <mutex>

extern "C" gvplugin_library_t gvplugin_dot_layout_LTX_library;

namespace {

// Graphviz's layout engines keep their working state in static variables:
// one layout at a time in the whole process.
constinit std::mutex GraphvizMutex;

// Graphviz's warnings are not the user's business: a failure is returned.
int Quiet(char *) { return 0; }

// Graphviz's calls take char * where they only read.
char *Text(const char *text) { return const_cast<char *>(text); }

// Graphviz sets labels side by side with nothing between them (the labels of
// a state's loops): it is asked for this much more room around each.
constexpr double LabelGapX = 10, LabelGapY = 2;

// An HTML label of exactly the given size, and nothing in it: the window
// draws the text itself, in its own font.
std::string SizedLabel(TLayoutSize size) {
  // The gap goes only into the size Graphviz sees; Run reports the label without it. A 50.3 by 12
  // label is reserved as 61 by 14 and reported as 51 by 12.
  size = {std::ceil(size.Width) + LabelGapX, std::ceil(size.Height) + LabelGapY};
  char html[200];
  std::snprintf(html, sizeof html,
                "<TABLE FIXEDSIZE=\"TRUE\" WIDTH=\"%d\" HEIGHT=\"%d\" BORDER=\"0\" CELLBORDER=\"0\" "
                "CELLPADDING=\"0\" CELLSPACING=\"0\"><TR><TD></TD></TR></TABLE>",
                static_cast<int>(std::ceil(size.Width)), static_cast<int>(std::ceil(size.Height)));
  return html;
}

// At 72 pixels to the inch, a box 90 wide becomes "1.250000".
std::string Inches(double pixels) {
  char text[40];
  std::snprintf(text, sizeof text, "%.6f", pixels / 72.0);
  return text;
}

struct TContextFree {
  void operator()(GVC_t *gvc) const { gvFreeContext(gvc); }
};
struct TGraphClose {
  void operator()(Agraph_t *g) const { agclose(g); }
};

// Everything laid out, in Graphviz's coordinates (points, y upwards).
struct TRawEdge {
  std::vector<pointf> Curve;
  pointf Tip{};
  bool HasTip = false;
  pointf LabelAt{};
  bool HasLabel = false;
};

TGraphLayout Run(const TLayoutGraph &graph) {
  TGraphLayout out;
  // The dot engine linked in: no plugin files read, no configuration.
  const lt_symlist_t builtins[] = {{"gvplugin_dot_layout_LTX_library", &gvplugin_dot_layout_LTX_library},
                                   {nullptr, nullptr}};
  agseterrf(Quiet);
  std::unique_ptr<GVC_t, TContextFree> gvc(gvContextPlugins(builtins, 0));
  if (!gvc) {
    out.Error = "Graphviz could not start";
    return out;
  }
  // Declared after the context, so it is destroyed first: the graph is closed before the context
  // it was laid out with is freed.
  std::unique_ptr<Agraph_t, TGraphClose> g(agopen(Text("automaton"), Agdirected, nullptr));
  // agattr declares an attribute with its default, and agset works only on declared ones, so these
  // lines must precede the nodes and edges.
  agattr(g.get(), AGRAPH, Text("nodesep"), Text("0.2"));
  agattr(g.get(), AGRAPH, Text("ranksep"), Text(Inches(graph.RankGap).c_str()));
  agattr(g.get(), AGNODE, Text("shape"), Text("box"));
  agattr(g.get(), AGNODE, Text("fixedsize"), Text("true"));
  agattr(g.get(), AGNODE, Text("label"), Text(""));
  agattr(g.get(), AGNODE, Text("width"), Text("1"));
  agattr(g.get(), AGNODE, Text("height"), Text("0.5"));
  agattr(g.get(), AGEDGE, Text("label"), Text(""));
  std::vector<Agnode_t *> nodes;
  for (size_t i = 0; i < graph.Nodes.size(); ++i) {
    Agnode_t *n = agnode(g.get(), Text(("n" + std::to_string(i)).c_str()), 1);
    agset(n, Text("width"), Text(Inches(graph.Nodes[i].Width).c_str()));
    agset(n, Text("height"), Text(Inches(graph.Nodes[i].Height).c_str()));
    nodes.push_back(n);
  }
  std::vector<Agedge_t *> edges;
  for (size_t i = 0; i < graph.Edges.size(); ++i) {
    const TLayoutGraph::TEdge &edge = graph.Edges[i];
    // The signs are tested before the casts, since a negative index would turn into a huge
    // unsigned one. Returning here leaves Ok false.
    if (edge.From < 0 || edge.To < 0 || static_cast<size_t>(edge.From) >= nodes.size() ||
        static_cast<size_t>(edge.To) >= nodes.size()) {
      out.Error = "edge " + std::to_string(i) + " joins no nodes of the graph";
      return out;
    }
    // The name made from the index keeps parallel edges apart; with one shared name, agedge would
    // hand back the first edge again.
    Agedge_t *e = agedge(g.get(), nodes[static_cast<size_t>(edge.From)], nodes[static_cast<size_t>(edge.To)],
                         Text(("e" + std::to_string(i)).c_str()), 1);
    if (edge.Label.Width > 0 && edge.Label.Height > 0) {
      char *html = agstrdup_html(g.get(), Text(SizedLabel(edge.Label).c_str()));
      agset(e, Text("label"), html);
      // Gives up the reference taken by agstrdup_html; the edge's attribute holds its own.
      agstrfree(g.get(), html);
    }
    edges.push_back(e);
  }
  if (gvLayout(gvc.get(), g.get(), "dot") != 0) {
    gvFreeLayout(gvc.get(), g.get());
    out.Error = "Graphviz could not lay the graph out";
    return out;
  }

  // Graphviz's y points up: flipped, and everything moved to start at (0, 0).
  double left = std::numeric_limits<double>::max(), right = -left, bottom = left, top = -left;
  auto extend = [&](double x, double y) {
    left = std::min(left, x);
    right = std::max(right, x);
    bottom = std::min(bottom, y);
    top = std::max(top, y);
  };
  // Positions are copied because gvFreeLayout, called before they are converted, releases the
  // layout data.
  std::vector<pointf> centres;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const pointf c = ND_coord(nodes[i]);
    centres.push_back(c);
    extend(c.x - graph.Nodes[i].Width / 2, c.y - graph.Nodes[i].Height / 2);
    extend(c.x + graph.Nodes[i].Width / 2, c.y + graph.Nodes[i].Height / 2);
  }
  std::vector<TRawEdge> raw(edges.size());
  for (size_t i = 0; i < edges.size(); ++i) {
    Agedge_t *e = edges[i];
    TRawEdge &r = raw[i];
    if (const splines *spl = ED_spl(e); spl && spl->size > 0) {
      // dot makes one piece per edge.
      const bezier &b = spl->list[0];
      // Copied point by point, as the list belongs to the layout.
      r.Curve.assign(b.list, b.list + b.size);
      if (b.eflag) {
        r.Tip = b.ep;
        r.HasTip = true;
      }
    }
    if (const textlabel_t *label = ED_label(e); label && label->set) {
      r.LabelAt = label->pos;
      r.HasLabel = true;
      const TLayoutSize size = graph.Edges[i].Label;
      extend(r.LabelAt.x - std::ceil(size.Width) / 2, r.LabelAt.y - std::ceil(size.Height) / 2);
      extend(r.LabelAt.x + std::ceil(size.Width) / 2, r.LabelAt.y + std::ceil(size.Height) / 2);
    }
    // Control points count too: a Bezier curve stays within their hull, so the bounds surely hold
    // the curve, if sometimes loosely.
    for (const pointf &p : r.Curve) extend(p.x, p.y);
    if (r.HasTip) extend(r.Tip.x, r.Tip.y);
  }
  gvFreeLayout(gvc.get(), g.get());
  // With no nodes the bounds still have their extreme starting values, which would give an
  // infinite negative size.
  if (nodes.empty()) left = right = bottom = top = 0;

  // With left 10 and top 100, the point (30, 80) becomes (20, 20).
  const auto at = [&](pointf p) { return TLayoutPoint{p.x - left, top - p.y}; };
  out.Size = {right - left, top - bottom};
  for (size_t i = 0; i < nodes.size(); ++i) {
    const TLayoutSize size = graph.Nodes[i];
    const TLayoutPoint c = at(centres[i]);
    out.Nodes.push_back({c.X - size.Width / 2, c.Y - size.Height / 2, size.Width, size.Height});
  }
  for (size_t i = 0; i < raw.size(); ++i) {
    TLayoutEdge edge;
    for (const pointf &p : raw[i].Curve) edge.Curve.push_back(at(p));
    if (raw[i].HasTip)
      edge.Tip = at(raw[i].Tip);
    else if (!edge.Curve.empty())
      edge.Tip = edge.Curve.back();
    if (raw[i].HasLabel) {
      // Must round as the bounds above did, or a label could stick out of Size.
      const TLayoutSize size{std::ceil(graph.Edges[i].Label.Width), std::ceil(graph.Edges[i].Label.Height)};
      const TLayoutPoint c = at(raw[i].LabelAt);
      edge.Label = {c.X - size.Width / 2, c.Y - size.Height / 2, size.Width, size.Height};
    }
    // One cubic piece needs four points. On this return Size, Nodes and the earlier edges are
    // already filled, so callers must go by Ok.
    if (edge.Curve.size() < 4) {
      out.Error = "Graphviz drew no arrow for edge " + std::to_string(i);
      return out;
    }
    out.Edges.push_back(std::move(edge));
  }
  out.Ok = true;
  return out;
}

}  // namespace

TGraphLayout LayOutWithDot(const TLayoutGraph &graph) {
  // Held until Run has returned, so its closing of the graph and context is covered as well.
  const std::lock_guard<std::mutex> lock(GraphvizMutex);
  return Run(graph);
}
