// Rendering DOT text with libgvc: parse, lay out with dot, render to memory, free everything.
#include "views/graphviz_render.h"

#include <fmt/format.h>
#include <graphviz/gvc.h>

#include <filesystem>
#include <memory>

namespace vornax::views {

namespace {

struct ContextDeleter {
  void operator()(GVC_t* gvc) const { gvFreeContext(gvc); }
};

}  // namespace

std::string renderDot(const std::string& dot, const std::string& format) {
  if (format != "svg" && format != "png") {
    throw RenderError(fmt::format("cannot render the format '{}': svg or png", format));
  }
  std::unique_ptr<GVC_t, ContextDeleter> gvc(gvContext());
  if (!gvc) throw RenderError("Graphviz could not start (gvContext failed)");
  Agraph_t* graph = agmemread(dot.c_str());
  if (!graph) throw RenderError("Graphviz could not read the diagram's DOT text");
  std::string bytes;
  if (gvLayout(gvc.get(), graph, "dot") == 0) {
    char* data = nullptr;
    unsigned int length = 0;
    if (gvRenderData(gvc.get(), graph, format.c_str(), &data, &length) == 0 && data) {
      bytes.assign(data, length);
    }
    gvFreeRenderData(data);
    gvFreeLayout(gvc.get(), graph);
  }
  agclose(graph);
  if (bytes.empty()) {
    throw RenderError(fmt::format(
        "Graphviz could not lay out or render the diagram as {}; is Graphviz's {} plugin "
        "installed (Debian package graphviz)?",
        format, format == "png" ? "cairo" : "core"));
  }
  return bytes;
}

std::string formatOfPath(const std::string& path) {
  const std::string extension = std::filesystem::path(path).extension().string();
  if (extension == ".svg") return "svg";
  if (extension == ".png") return "png";
  if (extension == ".dot" || extension == ".gv") return "dot";
  throw RenderError(fmt::format(
      "the diagram file '{}' ends in '{}': name it .svg or .png (or .dot for the Graphviz text)",
      path, extension));
}

}  // namespace vornax::views
