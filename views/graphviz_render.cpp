// Rendering DOT text with libgvc: parse, lay out with dot, render to memory, free everything.
#include "views/graphviz_render.h"

#include <fmt/format.h>
#include <graphviz/gvc.h>

#include <filesystem>
#include <mutex>

namespace vornax::views {

namespace {

// One Graphviz context for the life of the process, used by one caller at a time: the text
// plugin of Graphviz 2.43 keeps the last font it looked up past the context that loaded it, so a
// second context would read freed memory.
GVC_t* context() {
  static GVC_t* const gvc = gvContext();
  return gvc;
}

std::mutex gRenderLock;

}  // namespace

std::string renderDot(const std::string& dot, const std::string& format) {
  if (format != "svg" && format != "png") {
    throw RenderError(fmt::format("cannot render the format '{}': svg or png", format));
  }
  const std::lock_guard lock(gRenderLock);
  GVC_t* gvc = context();
  if (!gvc) throw RenderError("Graphviz could not start (gvContext failed)");
  Agraph_t* graph = agmemread(dot.c_str());
  if (!graph) throw RenderError("Graphviz could not read the diagram's DOT text");
  std::string bytes;
  if (gvLayout(gvc, graph, "dot") == 0) {
    char* data = nullptr;
    unsigned int length = 0;
    if (gvRenderData(gvc, graph, format.c_str(), &data, &length) == 0 && data) {
      bytes.assign(data, length);
    }
    gvFreeRenderData(data);
    gvFreeLayout(gvc, graph);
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
