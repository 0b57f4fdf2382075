// Laying out and rendering Graphviz DOT text with Graphviz's own library (libgvc), in this
// process: no command is run.
#pragma once

#include <stdexcept>
#include <string>

namespace vornax::views {

struct RenderError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The rendered bytes of `dot` laid out by the dot engine, in `format` ("svg" or "png").
std::string renderDot(const std::string& dot, const std::string& format);

// The format a file name asks for by its extension: "svg", "png" or "dot"; throws RenderError
// naming the file and the extensions there are.
std::string formatOfPath(const std::string& path);

}  // namespace vornax::views
