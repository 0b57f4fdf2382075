// Arithmetic expressions in model files (`1000 + 500*sin(2*pi*time/24)`, `turbine.power - 2e4`),
// compiled once and evaluated at every use without parsing or allocating. Variable names may
// contain dots, so that `unit.output` references are single names; the loader binds each name to
// the value it stands for (the simulation time, a unit's output) before the first evaluation.
// The functions of water, steam and moist-air properties are defined in every expression.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vornax::sim {

struct ExpressionError : std::runtime_error {
  ExpressionError(const std::string& what, int position)
      : std::runtime_error(what), position(position) {}
  int position;  // from 0 in the expression text; -1 when unknown
};

// "character 5" of an expression (counted from 1), or "an unknown place".
std::string positionText(int position);

class Expression {
 public:
  // Parses the text; throws ExpressionError on a syntax error or an assignment (expressions only
  // read the values they name).
  explicit Expression(const std::string& text);
  ~Expression();
  Expression(Expression&&) noexcept;
  Expression& operator=(Expression&&) noexcept;

  const std::string& text() const { return text_; }
  // Every name the expression uses, sorted, constants such as pi excluded.
  const std::vector<std::string>& names() const { return names_; }
  // Binds a name to the value it reads at every evaluation. The value must outlive the expression.
  void bind(const std::string& name, const double* value);
  // Throws ExpressionError when a name is unbound (the first evaluation finishes the compilation)
  // or a property function (property_functions.h) is given a state outside its range; the
  // position is then that of the function.
  double evaluate();

 private:
  struct Impl;
  std::string text_;
  std::vector<std::string> names_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vornax::sim
